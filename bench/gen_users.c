/* Writes a large Wildcat! user file for the benchmark: COUNT records of 1,024 bytes.
 *
 *   gen_users COUNT OUTPUT
 *
 * Record 0 carries the record length at offsets 12-13 and is otherwise an ordinary user
 * (its name is kept short so that those two bytes lie behind it). Names, passwords, phones,
 * profiles, cities, texts, dates, times and counts vary from record to record; about one
 * record in 300 has a blank name (empty, spaces only, or starting with a zero byte), which
 * the conversion skips. The output depends only on COUNT: the generator has a fixed seed.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each text field is a length byte at its offset with the characters behind it, and the room
   fillUser passes to putCounted reaches just up to the next field. The password at 61 with room 14
   fills 62 to 75, and the second phone starts at 76. Moving an offset therefore means changing the
   rooms beside it too. */
enum {
    kRecordLength = 1024,
    kRecordLengthOffset = 12,
    kUserNameOffset = 4,
    kPasswordOffset = 61,
    kPhone2Offset = 76,
    kPhone1Offset = 92,
    kProfileOffset = 124,
    kCityOffset = 228,
    kStateOffset = 259,
    kText1Offset = 345,
    kText2Offset = 376,
    kByte2Offset = 413,
    kDate1Offset = 414,
    kTime1Offset = 416,
    kDate2Offset = 420,
    kDate3Offset = 804,
    kNumber2Offset = 818,
    kNumber3Offset = 820,
    kNumber1Offset = 822,
    kKbCount1Offset = 830,
    kKbCount3Offset = 834,
    kKbCount2Offset = 838,
    kRecordsPerWrite = 256,
};

static uint64_t rngState = 0x5A4E544558424E43ull; /* fixed seed */

static uint64_t rngNext(void) {
    /* splitmix64: small, fast and the same on every machine */
    uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/* Gives 0 to bound - 1; bound must not be 0. Every call advances the one shared state, so a draw
   added or removed anywhere changes all the records that follow. */
static uint32_t rngBelow(uint32_t bound) { return (uint32_t)(rngNext() % bound); }

static const char* const firstNames[] = {
    "JOHN",        "Mary",      "ROBERT",   "Linda",    "MICHAEL", "barbara", "WILLIAM", "Susan",   "DAVID",
    "Karen",       "RICHARD",   "Nancy",    "JOSEPH",   "Lisa",    "THOMAS",  "Betty",   "CHARLES", "Sandra",
    "CHRISTOPHER", "Ashley",    "DANIEL",   "Kimberly", "MATTHEW", "Donna",   "ANTHONY", "Emily",   "MARK",
    "Michelle",    "DONALD",    "Carol",    "STEVEN",   "Amanda",  "PAUL",    "Melissa", "ANDREW",  "Deborah",
    "JOSHUA",      "Stephanie", "KENNETH",  "Rebecca",  "KEVIN",   "Laura",   "BRIAN",   "Sharon",  "GEORGE",
    "Cynthia",     "EDWARD",    "Kathleen", "RONALD",   "Amy",     "TIMOTHY", "Shirley", "JASON",   "Angela",
    "JEFFREY",     "Helen",     "RYAN",     "Anna",     "JACOB",   "Brenda",  "GARY",    "Pamela",  "NICHOLAS",
    "Nicole",      "ERIC",
};
/* The last entry has 26 letters, so any full name made with it is longer than the 25 characters
   the conversion takes and exercises the cut. */
static const char* const lastNames[] = {
    "SMITH",    "Johnson",   "WILLIAMS",
    "Brown",    "JONES",     "Garcia",
    "MILLER",   "Davis",     "RODRIGUEZ",
    "Martinez", "HERNANDEZ", "Lopez",
    "GONZALEZ", "Wilson",    "ANDERSON",
    "Thomas",   "TAYLOR",    "Moore",
    "JACKSON",  "Martin",    "LEE",
    "Perez",    "THOMPSON",  "White",
    "HARRIS",   "Sanchez",   "CLARK",
    "Ramirez",  "LEWIS",     "Robinson",
    "WALKER",   "Young",     "ALLEN",
    "King",     "WRIGHT",    "Scott",
    "TORRES",   "Nguyen",    "HILL",
    "Flores",   "GREEN",     "Adams",
    "NELSON",   "Baker",     "HALL",
    "Rivera",   "CAMPBELL",  "Mitchell",
    "CARTER",   "Roberts",   "VANDERSCHOOTEN-MACALLISTER",
};
/* PICK gives each entry the same chance, so repeats act as weights: NORMAL fills 4 of 16 places
   and comes up a quarter of the time. */
static const char* const profiles[] = {
    "NORMAL", "NORMAL", "NORMAL",  "NORMAL",  "VALIDATED", "VALIDATED", "NEW",  "NEW",
    "GUEST",  "SYSOP",  "CoSysop", "premium", "LIFETIME",  "FILEONLY",  "TWIT", "PRIVILEGED",
};
static const char* const cities[] = {
    "Dallas",
    "HOUSTON",
    "Austin",
    "San Antonio",
    "NEW YORK",
    "Boston",
    "Chicago",
    "Seattle",
    "PORTLAND",
    "Denver",
    "Phoenix",
    "ALBUQUERQUE",
    "Los Angeles",
    "San Francisco",
    "Miami",
    "Atlanta",
    "Minneapolis",
    "St. Louis",
    "Kansas City",
    "",
    "Rancho Santa Margarita",
    "Truth or Consequences",
    "Winston-Salem",
};
static const char* const states[] = {
    "TX", "TX", "NY", "MA", "IL", "WA", "OR", "CO", "AZ", "NM", "CA", "FL", "GA", "MN", "MO", "",
};
static const char* const words[] = {
    "modem",    "baud",   "upload",  "download", "door",    "game",  "files",  "mail",  "echo",    "net",
    "sysop",    "caller", "ansi",    "zip",      "archive", "board", "node",   "chat",  "local",   "long",
    "distance", "night",  "weekend", "hobby",    "ham",     "radio", "pascal", "basic", "fidonet",
};

/* Stores a length byte and then the text without a terminator, cutting text longer than room. The
   bytes behind it are left alone, so they stay zero from fillUser's memset. Room must not exceed
   255, the most the length byte can hold. */
static void putCounted(uint8_t* record, int offset, const char* text, size_t room) {
    size_t length = strlen(text);
    if (length > room) length = room;
    record[offset] = (uint8_t)length;
    memcpy(record + offset + 1, text, length);
}

/* Low byte first, whatever the host's byte order: 1024 (0x0400) is stored as 00 04. Higher bits of
   value are dropped. */
static void put16(uint8_t* record, int offset, uint32_t value) {
    record[offset] = (uint8_t)(value & 0xFF);
    record[offset + 1] = (uint8_t)((value >> 8) & 0xFF);
}

/* Low half first, so the four bytes run from lowest to highest: 86399 (0x1517F) becomes 7F 51 01
   00. */
static void put32(uint8_t* record, int offset, uint32_t value) {
    put16(record, offset, value & 0xFFFF);
    put16(record, offset + 2, value >> 16);
}

/* Works only on a true array whose size is visible here; with a pointer, sizeof would give a wrong
   count. */
#define PICK(table) (table[rngBelow((uint32_t)(sizeof(table) / sizeof(table[0])))])

/* Joins random words with single spaces, up to maxLength characters. It stops at the first word
   that does not fit, or with a chance of one in four after each word added. With 25 characters
   used and a limit of 30, "echo" still fits (25 + 1 + 4), but "sysop" would make 31 and ends the
   text. */
static void words2(char* out, size_t size, size_t maxLength) {
    out[0] = '\0';
    size_t used = 0;
    while (used < maxLength) {
        const char* word = PICK(words);
        size_t length = strlen(word);
        /* The 2 leaves space for a separating blank and the terminator. */
        if (used + length + (used ? 1 : 0) > maxLength || used + length + 2 > size) break;
        if (used) out[used++] = ' ';
        memcpy(out + used, word, length);
        used += length;
        out[used] = '\0';
        if (rngBelow(4) == 0) break;
    }
}

/* Builds one whole record in place. The caller reuses its block, so the memset must come first or
   bytes of an earlier user would show through behind shorter texts. */
static void fillUser(uint8_t* record, uint32_t index) {
    char text[80];
    memset(record, 0, kRecordLength);

    /* name: room 56 in the record, the conversion takes 25 */
    uint32_t kind = rngBelow(300);
    if (index == 0) {
        putCounted(record, kUserNameOffset, "SYSOP", 7); /* stays clear of offsets 12-13 */
    } else if (kind == 0) {
        putCounted(record, kUserNameOffset, "", 56);
    } else if (kind == 1) {
        putCounted(record, kUserNameOffset, "          ", 56);
    } else if (kind == 2) {
        /* The length byte stays 13 although the text now starts with a zero, so this tests the cut
           at the first zero byte rather than an empty length. */
        putCounted(record, kUserNameOffset, "XDELETED USER", 56);
        record[kUserNameOffset + 1] = 0; /* first character a zero byte */
    } else {
        snprintf(text, sizeof text, "%s%s %s", kind == 3 ? "  " : "", PICK(firstNames), PICK(lastNames));
        putCounted(record, kUserNameOffset, text, 56);
    }

    /* At most 11 characters, three letters and eight digits, so the room of 14 never cuts it. */
    snprintf(text, sizeof text, "%c%c%c%u", 'A' + rngBelow(26), 'a' + rngBelow(26), 'A' + rngBelow(26),
             rngBelow(100000000));
    putCounted(record, kPasswordOffset, text, 14);
    /* Always 13 characters, which fits both phone fields. The second phone is either empty or this
       same text, so both must be stored before text is reused below. */
    snprintf(text, sizeof text, "(%03u)%03u-%04u", 200 + rngBelow(800), rngBelow(1000), rngBelow(10000));
    putCounted(record, kPhone1Offset, text, 31);
    if (rngBelow(3) == 0)
        putCounted(record, kPhone2Offset, "", 15);
    else
        putCounted(record, kPhone2Offset, text, 15);
    putCounted(record, kProfileOffset, PICK(profiles), 103);
    putCounted(record, kCityOffset, PICK(cities), 30);
    putCounted(record, kStateOffset, PICK(states), 85);
    words2(text, sizeof text, 30);
    putCounted(record, kText1Offset, text, 30);
    words2(text, sizeof text, 30);
    putCounted(record, kText2Offset, text, 36);

    record[kByte2Offset] = (uint8_t)(10 + rngBelow(40));
    uint32_t firstCall = 32500 + rngBelow(2500); /* days from 1 Jan 1900: 1988 to 1995 */
    put16(record, kDate1Offset, firstCall);
    put32(record, kTime1Offset, rngBelow(86400));
    /* The later dates build on firstCall and so never precede it, apart from the zero that one in
       eight records gets in the third. The largest, 34999 + 799 = 35798, still fits 16 bits. */
    put16(record, kDate2Offset, firstCall + rngBelow(400));
    put16(record, kDate3Offset, rngBelow(8) == 0 ? 0 : firstCall + rngBelow(800));
    put16(record, kNumber1Offset, rngBelow(5000));
    put16(record, kNumber2Offset, rngBelow(65536));
    put16(record, kNumber3Offset, rngBelow(300));
    /* kilobyte counts stay below 2,097,152, whose product with 1024 would not fit 32 bits */
    put32(record, kKbCount1Offset, rngBelow(20) == 0 ? rngBelow(2000000) : rngBelow(20000));
    put32(record, kKbCount2Offset, rngBelow(50000));
    put32(record, kKbCount3Offset, rngBelow(5) == 0 ? 0 : rngBelow(9000));

    /* Only record 0 carries the length; in the others these two bytes belong to the name field. */
    if (index == 0) put16(record, kRecordLengthOffset, kRecordLength);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: gen_users COUNT OUTPUT\n");
        return 2;
    }
    char* end = NULL;
    unsigned long count = strtoul(argv[1], &end, 10);
    /* The first test catches an empty argument, where strtoul also stops at the terminator. A
       number too large for strtoul comes back as ULONG_MAX and fails the upper limit. */
    if (*argv[1] == '\0' || *end != '\0' || count == 0 || count > 4000000) {
        fprintf(stderr, "gen_users: COUNT must be 1 to 4000000\n");
        return 2;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        return 1;
    }
    /* 256 KiB, static to keep it off the stack. */
    static uint8_t block[kRecordsPerWrite * kRecordLength];
    unsigned long written = 0;
    while (written < count) {
        unsigned long batch = count - written;
        if (batch > kRecordsPerWrite) batch = kRecordsPerWrite;
        /* The index continues across batches, so only the first record of the file is record 0. A
           COUNT of 1000 goes out as three batches of 256 and one of 232. */
        for (unsigned long i = 0; i < batch; ++i) fillUser(block + i * kRecordLength, (uint32_t)(written + i));
        if (fwrite(block, kRecordLength, batch, out) != batch) {
            perror(argv[2]);
            fclose(out);
            return 1;
        }
        written += batch;
    }
    /* Buffered data may reach the disk only here, so a full disk can first show up as a failed
       close. */
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
