/* A preload library for the host tests: a device that fails with EIO on one named file.
 *
 *   ZANTEX_FAULT_FILE        the file's last name (matched against the end of the descriptor's path)
 *   ZANTEX_FAULT_READ_FROM   reads of bytes at or past this offset fail (the bytes before it come back)
 *   ZANTEX_FAULT_WRITE_FROM  writes at or past this offset fail (the bytes before it are written)
 *   ZANTEX_FAULT_OPEN        "1": opening the file fails
 *   ZANTEX_FAULT_TIMES       only this many calls fail, then the device has recovered (default: all)
 *   ZANTEX_FAULT_WHILE       a path: the device fails only while something is there
 *   ZANTEX_FAULT_STALL_FROM  a read of bytes at or past this offset never ends (until a signal
 *                            ends the process); ZANTEX_FAULT_STALL_NOTE is created when it starts
 *   ZANTEX_FAULT_SYNC        "1": fsync and fdatasync of the file (or folder) fail
 *   ZANTEX_FAULT_SYNC_LOG    a path: every fsync and fdatasync adds a line "CALL PATH" to it
 *   ZANTEX_FAULT_CREATE_RELEASE  a path: a create-new (O_CREAT | O_EXCL) of the file waits until
 *                            something is there; ZANTEX_FAULT_CREATE_NOTE is created when it
 *                            starts to wait. ZANTEX_FAULT_CREATE_AFTER "1": the wait comes
 *                            after the file was made, not before
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static long failures;

static long envNumber(const char* name) {
    const char* value = getenv(name);
    return value && *value ? atol(value) : -1;
}

static int deviceFailing(void) {
    const long times = envNumber("ZANTEX_FAULT_TIMES");
    if (times >= 0 && failures >= times) return 0;
    const char* marker = getenv("ZANTEX_FAULT_WHILE");
    if (marker && *marker) {
        struct stat info;
        if (stat(marker, &info) != 0) return 0;
    }
    return 1;
}

static int nameMatches(const char* path) {
    const char* name = getenv("ZANTEX_FAULT_FILE");
    if (!name || !*name || !path) return 0;
    const size_t length = strlen(path), nameLength = strlen(name);
    if (length < nameLength || strcmp(path + length - nameLength, name) != 0) return 0;
    return length == nameLength || path[length - nameLength - 1] == '/';
}

static int descriptorMatches(int fd) {
    if (!getenv("ZANTEX_FAULT_FILE")) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = 0;
    return nameMatches(path);
}

/* How many of count bytes at offset may pass; -1: the call fails with EIO. */
static ssize_t allowed(int fd, const char* limitName, off_t offset, size_t count) {
    const long from = envNumber(limitName);
    if (from < 0 || !descriptorMatches(fd) || !deviceFailing()) return (ssize_t)count;
    if (offset < 0) offset = lseek(fd, 0, SEEK_CUR);
    if (offset + (off_t)count <= from) return (ssize_t)count;
    if (offset < from) return (ssize_t)(from - offset);
    ++failures;
    errno = EIO;
    return -1;
}

#define NEXT(name)                        \
    static __typeof__(name)* next_##name; \
    if (!next_##name) next_##name = dlsym(RTLD_NEXT, #name)

static void makeNote(const char* path) {
    int (*realOpen)(const char*, int, ...) = dlsym(RTLD_NEXT, "open");
    const int made = realOpen(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made >= 0) close(made);
}

/* A run caught at a known point in the middle of its work, for the interruption tests. */
static void stallAt(int fd, off_t offset, size_t count) {
    const long from = envNumber("ZANTEX_FAULT_STALL_FROM");
    if (from < 0 || !descriptorMatches(fd)) return;
    if (offset < 0) offset = lseek(fd, 0, SEEK_CUR);
    if (offset + (off_t)count <= from) return;
    const char* note = getenv("ZANTEX_FAULT_STALL_NOTE");
    if (note && *note) makeNote(note);
    for (;;) sleep(1);
}

ssize_t read(int fd, void* buffer, size_t count) {
    NEXT(read);
    stallAt(fd, -1, count);
    const ssize_t pass = allowed(fd, "ZANTEX_FAULT_READ_FROM", -1, count);
    return pass < 0 ? -1 : next_read(fd, buffer, (size_t)pass);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    NEXT(pread);
    stallAt(fd, offset, count);
    const ssize_t pass = allowed(fd, "ZANTEX_FAULT_READ_FROM", offset, count);
    return pass < 0 ? -1 : next_pread(fd, buffer, (size_t)pass, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) { return pread(fd, buffer, count, offset); }

ssize_t write(int fd, const void* buffer, size_t count) {
    NEXT(write);
    const ssize_t pass = allowed(fd, "ZANTEX_FAULT_WRITE_FROM", -1, count);
    return pass < 0 ? -1 : next_write(fd, buffer, (size_t)pass);
}

static int openFails(const char* path) {
    const char* open = getenv("ZANTEX_FAULT_OPEN");
    if (!open || strcmp(open, "1") != 0 || !nameMatches(path) || !deviceFailing()) return 0;
    ++failures;
    errno = EIO;
    return 1;
}

/* Two runs held at their create and released together, or one held with its file just made. */
static void holdCreate(const char* path, int flags, int after) {
    const char* release = getenv("ZANTEX_FAULT_CREATE_RELEASE");
    if (!release || !*release || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL) || !nameMatches(path)) return;
    const char* wantAfter = getenv("ZANTEX_FAULT_CREATE_AFTER");
    if ((wantAfter && strcmp(wantAfter, "1") == 0) != after) return;
    const char* note = getenv("ZANTEX_FAULT_CREATE_NOTE");
    if (note && *note) makeNote(note);
    struct stat info;
    const struct timespec moment = {0, 1000000L};
    while (stat(release, &info) != 0) nanosleep(&moment, NULL);
}

int open(const char* path, int flags, ...) {
    NEXT(open);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = (mode_t)va_arg(arguments, int);
        va_end(arguments);
    }
    if (openFails(path)) return -1;
    holdCreate(path, flags, 0);
    const int fd = next_open(path, flags, mode);
    if (fd >= 0) holdCreate(path, flags, 1);
    return fd;
}

static void noteSync(const char* call, int fd) {
    const char* log = getenv("ZANTEX_FAULT_SYNC_LOG");
    if (!log || !*log) return;
    char link[64], path[4096], line[4200];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = 0;
    int (*realOpen)(const char*, int, ...) = dlsym(RTLD_NEXT, "open");
    ssize_t (*realWrite)(int, const void*, size_t) = dlsym(RTLD_NEXT, "write");
    const int out = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) return;
    const int n = snprintf(line, sizeof line, "%s %s\n", call, path);
    if (n > 0) realWrite(out, line, (size_t)n);
    close(out);
}

static int syncFails(int fd) {
    const char* sync = getenv("ZANTEX_FAULT_SYNC");
    if (!sync || strcmp(sync, "1") != 0 || !descriptorMatches(fd) || !deviceFailing()) return 0;
    ++failures;
    errno = EIO;
    return 1;
}

int fsync(int fd) {
    NEXT(fsync);
    noteSync("fsync", fd);
    return syncFails(fd) ? -1 : next_fsync(fd);
}

int fdatasync(int fd) {
    NEXT(fdatasync);
    noteSync("fdatasync", fd);
    return syncFails(fd) ? -1 : next_fdatasync(fd);
}

// The same function under its large-file name: its arguments are open's, mode and all.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

// A program built with _FORTIFY_SOURCE opens through the checked entry point, which has no mode.
int __open_2(const char* path, int flags) {
    NEXT(__open_2);
    if (openFails(path)) return -1;
    return next___open_2(path, flags);
}

int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));
