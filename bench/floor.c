/* The floor for the benchmark: the least a conversion must do with the same files.
 *
 *   floor users SOURCE TARGET     a Wildcat! user file into a user file of 400-byte records
 *   floor msgs  EXPORT TARGET [READSIZE]
 *                                 an export text file into a message base of 128-byte blocks
 *
 * It makes only the system calls that the file formats and their failure messages force:
 * the target is created exclusively (nothing is overwritten), the source is read
 * sequentially in large blocks, and every target record or message goes out in its own
 * write of the size the converter writes, so that a failure can be told for the record
 * it hit and everything before it stays in the file. The message base also gets its
 * header block written at the start and again, with the counts, at the end. No progress
 * count, no report, no export tool: the converter's time over this program's time is what
 * its own work costs.
 *
 * READSIZE (default 1 MiB) sets the size of the export's reads: 2048 shows what the message
 * converter's line reader, which must fill its 2,048-byte buffer one read at a time, costs
 * over the floor.
 *
 * The records are sized exactly as the converter sizes them (same skipped users, same
 * block counts), so the runner can check that both targets have the same length; their
 * contents are only roughly filled in.
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
    kReadBlock = 1 << 20,
    kLongestLine = 64 * 1024,
    kTargetUserRecord = 400,
    kSourceLengthOffset = 12,
    kSourceNameOffset = 4,
    kTargetNameWidth = 25,
    kLargestSourceRecord = 4854,
    kBlock = 128,
    kTextArea = 255 * kBlock,
    kLargestText = 254 * kBlock,
    kFieldLines = 11,
    kFieldRoom = 126,
    kTextRoom = 127,
    kEndLine = 0xFF,
    kLineMark = 0xE3,
};

static int fail(const char* what, const char* path) {
    fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
    return 1;
}

static ssize_t readFull(int fd, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
    }
    return (ssize_t)got;
}

static int writeWhole(int fd, const uint8_t* data, size_t size) {
    ssize_t n = write(fd, data, size);
    return n == (ssize_t)size ? 0 : -1;
}

/* A user is converted when its name, cut to 25 characters and to its first zero byte, is
 * not all spaces. */
static int hasName(const uint8_t* record) {
    size_t length = record[kSourceNameOffset];
    if (length > kTargetNameWidth) length = kTargetNameWidth;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = record[kSourceNameOffset + 1 + i];
        if (c == 0) return 0;
        if (c != ' ') return 1;
    }
    return 0;
}

/* A finished target is on the disk: its data, and the folder entry of the new file. */
static int onDisk(int fd, const char* path) {
    if (fdatasync(fd) != 0) return -1;
    char folder[4096];
    const char* slash = strrchr(path, '/');
    if (!slash) {
        strcpy(folder, ".");
    } else {
        size_t length = slash == path ? 1 : (size_t)(slash - path);
        if (length >= sizeof folder) return -1;
        memcpy(folder, path, length);
        folder[length] = 0;
    }
    int dir = open(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0) return -1;
    int synced = fsync(dir);
    close(dir);
    return synced;
}

static int floorUsers(const char* sourcePath, const char* targetPath) {
    int in = open(sourcePath, O_RDONLY);
    if (in < 0) return fail("cannot open", sourcePath);
    int out = open(targetPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) return fail("cannot create", targetPath);

    uint8_t* buffer = malloc(kReadBlock + kLargestSourceRecord);
    uint8_t target[kTargetUserRecord];
    memset(target, ' ', sizeof target);
    if (!buffer) return fail("no memory for", sourcePath);
    if (writeWhole(out, target, sizeof target) != 0) return fail("cannot write", targetPath);

    size_t held = 0;
    size_t recordLength = 0;
    for (;;) {
        ssize_t n = readFull(in, buffer + held, kReadBlock);
        if (n < 0) return fail("cannot read", sourcePath);
        held += (size_t)n;
        if (recordLength == 0) {
            if (held < kSourceLengthOffset + 2) break;
            recordLength = (size_t)buffer[kSourceLengthOffset] | (size_t)buffer[kSourceLengthOffset + 1] << 8;
            if (recordLength < kSourceLengthOffset + 2 || recordLength > kLargestSourceRecord) {
                fprintf(stderr, "floor: bad record length %zu\n", recordLength);
                return 1;
            }
        }
        size_t at = 0;
        for (; at + recordLength <= held; at += recordLength) {
            const uint8_t* record = buffer + at;
            if (!hasName(record)) continue;
            memcpy(target, record + kSourceNameOffset + 1, kTargetNameWidth);
            if (writeWhole(out, target, sizeof target) != 0) {
                printf("\nUnable to add record to (%s), aborting...", targetPath);
                return 1;
            }
        }
        memmove(buffer, buffer + at, held - at);
        held -= at;
        if ((size_t)n < kReadBlock) break;
    }
    free(buffer);
    close(in);
    if (onDisk(out, targetPath) != 0) return fail("cannot flush", targetPath);
    return close(out) == 0 ? 0 : fail("cannot close", targetPath);
}

/* Export records, read as the converter's line reader reads them: a line ends at CR and
 * the byte after it is dropped; a line longer than the room is handed out in pieces. */
struct MessageState {
    int field; /* field lines read in this record, 0 to 11 */
    size_t textLength;
    uint8_t* message; /* header block and text area, written in one piece */
    long count;
    int ended;
};

static void addTextLine(struct MessageState* st, const uint8_t* line, size_t length) {
    for (;;) {
        size_t piece = length < kTextRoom ? length : kTextRoom;
        if (st->textLength + piece + 1 <= kTextArea) {
            memcpy(st->message + kBlock + st->textLength, line, piece);
            st->textLength += piece;
            st->message[kBlock + st->textLength++] = kLineMark;
        }
        if (length < kTextRoom) break;
        line += piece;
        length -= piece;
    }
}

static int endMessage(struct MessageState* st, int out) {
    if (st->textLength == 0) return 1;
    size_t text = st->textLength > kLargestText ? kLargestText : st->textLength;
    size_t blocks = (text + kBlock - 1) / kBlock + 1;
    memset(st->message + kBlock + text, ' ', (blocks - 1) * kBlock - text); /* the last block */
    if (writeWhole(out, st->message, blocks * kBlock) != 0) {
        printf("\n\nUnable to write message...\n");
        return -1;
    }
    ++st->count;
    st->field = 0;
    st->textLength = 0;
    return 0;
}

/* One line of the export; returns 0 to go on, 1 at the end of the records, -1 on failure. */
static int takeLine(struct MessageState* st, const uint8_t* line, size_t length, int out) {
    if (st->field < kFieldLines) {
        while (length > kFieldRoom && st->field < kFieldLines) { /* long field lines shift */
            ++st->field;
            line += kFieldRoom;
            length -= kFieldRoom;
        }
        if (st->field < kFieldLines) {
            ++st->field;
            if (st->field == kFieldLines && !(length == 5 && memcmp(line, "TEXT:", 5) == 0)) return 1;
        }
        return 0;
    }
    if (length == 1 && line[0] == kEndLine) return endMessage(st, out);
    addTextLine(st, line, length);
    return 0;
}

static int floorMessages(const char* exportPath, const char* targetPath, size_t readSize) {
    int in = open(exportPath, O_RDONLY);
    if (in < 0) return fail("cannot open", exportPath);
    int out = open(targetPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) return fail("cannot create", targetPath);

    uint8_t header[kBlock];
    memset(header, 0, 16);
    memset(header + 16, ' ', kBlock - 16);
    if (writeWhole(out, header, sizeof header) != 0) return fail("cannot write", targetPath);

    uint8_t* buffer = malloc(readSize + kLongestLine);
    struct MessageState st = {0, 0, malloc(kBlock + kTextArea), 0, 0};
    if (!buffer || !st.message) return fail("no memory for", exportPath);
    memset(st.message, ' ', kBlock);

    size_t held = 0;
    int done = 0;
    while (!done) {
        ssize_t n = readFull(in, buffer + held, readSize);
        if (n < 0) return fail("cannot read", exportPath);
        held += (size_t)n;
        int last = (size_t)n < readSize;
        size_t at = 0;
        while (!done) {
            const uint8_t* cr = memchr(buffer + at, '\r', held - at);
            if (!cr) break;
            size_t length = (size_t)(cr - (buffer + at));
            if (at + length + 2 > held && !last) break; /* the line feed is in the next block */
            int r = takeLine(&st, buffer + at, length, out);
            if (r < 0) return 1;
            if (r > 0) done = 1;
            at += length + 2;
        }
        if (at > held) at = held;
        memmove(buffer, buffer + at, held - at);
        held -= at;
        if (last) {
            if (!done && st.field == kFieldLines) endMessage(&st, out); /* no end line */
            break;
        }
        if (held > kLongestLine) { /* a line this long: not an export */
            fprintf(stderr, "floor: line too long in %s\n", exportPath);
            return 1;
        }
    }
    /* the counts go into the header block, then it goes back to the start */
    uint32_t count = (uint32_t)st.count;
    memcpy(header + 8, &count, sizeof count);
    if (lseek(out, 0, SEEK_SET) != 0 || writeWhole(out, header, sizeof header) != 0)
        return fail("cannot write", targetPath);
    free(buffer);
    free(st.message);
    close(in);
    if (onDisk(out, targetPath) != 0) return fail("cannot flush", targetPath);
    return close(out) == 0 ? 0 : fail("cannot close", targetPath);
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "users") == 0) return floorUsers(argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "msgs") == 0) {
        long readSize = argc == 5 ? strtol(argv[4], NULL, 10) : kReadBlock;
        if (readSize < 1 || readSize > kReadBlock) {
            fprintf(stderr, "floor: READSIZE must be 1 to %d\n", kReadBlock);
            return 2;
        }
        return floorMessages(argv[2], argv[3], (size_t)readSize);
    }
    fprintf(stderr, "usage: floor users SOURCE TARGET | floor msgs EXPORT TARGET [READSIZE]\n");
    return 2;
}
