/* Writes a large conference export for the benchmark: COUNT export records, about 525
 * bytes each on average (200,000 records make about 100 MB).
 *
 *   gen_msgs COUNT OUTPUT
 *
 * Each record: the eleven field lines (to, from, subject, message number, reply number,
 * date MM-DD-YY, time HH:MM, PUBLIC or PRIVATE, two Y/N flags, TEXT:), then text lines of
 * 0 to 79 characters, then the end line of the single byte 0xFF; every line ends in CR LF.
 * Most messages have a few lines; about one in 33 is long (up to about 9 KB), none comes
 * near the largest message a base can hold. Message numbers rise with small gaps. The
 * output depends only on COUNT: the generator has a fixed seed.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t rngState = 0x4D5347534245ull; /* fixed seed */

static uint64_t rngNext(void) {
    /* splitmix64: small, fast and the same on every machine */
    uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static uint32_t rngBelow(uint32_t bound) { return (uint32_t)(rngNext() % bound); }

#define PICK(table) (table[rngBelow((uint32_t)(sizeof(table) / sizeof(table[0])))])

static const char* const names[] = {
    "JOHN SMITH",
    "MARY JOHNSON",
    "ROBERT WILLIAMS",
    "LINDA BROWN",
    "MICHAEL JONES",
    "BARBARA GARCIA",
    "WILLIAM MILLER",
    "SUSAN DAVIS",
    "DAVID RODRIGUEZ",
    "KAREN MARTINEZ",
    "RICHARD HERNANDEZ",
    "NANCY LOPEZ",
    "JOSEPH GONZALEZ",
    "LISA WILSON",
    "THOMAS ANDERSON",
    "Betty Thomas",
    "Charles Taylor",
    "SANDRA MOORE",
    "CHRISTOPHER JACKSON",
    "ASHLEY MARTIN",
    "SYSOP",
    "CO-SYSOP",
    "THE WIZARD OF THE NORTHERN WASTES",
};
static const char* const words[] = {
    "the",     "a",          "and",    "to",     "of",    "is",       "in",      "that",       "it",
    "for",     "you",        "was",    "with",   "on",    "modem",    "baud",    "upload",     "download",
    "door",    "game",       "files",  "mail",   "echo",  "net",      "sysop",   "caller",     "ANSI",
    "ZIP",     "archive",    "board",  "node",   "chat",  "local",    "long",    "distance",   "tonight",
    "weekend", "thanks",     "anyone", "know",   "how",   "get",      "working", "14400",      "v.32bis",
    "Hayes",   "compatible", "init",   "string", "BBS",   "software", "DOS",     "config.sys", "autoexec.bat",
    "memory",  "QEMM",       "386",    "486DX",  "SVGA",  "Sound",    "Blaster", "Re:",        "I",
    "think",   "we",         "should", "try",    "again", "later",    "please",  "reply",
};
static const char* const subjects[] = {
    "Re: modem trouble",
    "New files online",
    "Door game scores",
    "Help with QEMM",
    "For sale: 14400 modem",
    "Meeting Saturday",
    "Re: Re: Re: echo policy",
    "Welcome!",
    "Question about uploads",
    "Chat tonight?",
    "ANSI art contest",
    "Re: Hayes init string",
    "Sysop note",
    "Network downtime this weekend - please read before calling",
};

static char* putLine(char* out, const char* text, size_t length) {
    memcpy(out, text, length);
    out += length;
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

static char* putText(char* out, const char* text) { return putLine(out, text, strlen(text)); }

static char* putTextLine(char* out) {
    uint32_t kind = rngBelow(100);
    size_t target;
    if (kind < 15)
        target = 0; /* paragraph break */
    else if (kind < 20)
        target = 1 + rngBelow(20);
    else
        target = 30 + rngBelow(50); /* 30 to 79 characters */
    char line[96];
    size_t used = 0;
    if (target && rngBelow(10) == 0) {
        memcpy(line, " > ", 3); /* a quoted line */
        used = 3;
    }
    while (used < target) {
        const char* word = PICK(words);
        size_t length = strlen(word);
        if (used + length + 1 > target) {
            if (used == 0) {
                length = target; /* a short line cut from one word */
            } else {
                break;
            }
        }
        if (used) line[used++] = ' ';
        memcpy(line + used, word, length > target ? target : length);
        used += length > target ? target : length;
    }
    if (used > 79) used = 79;
    return putLine(out, line, used);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: gen_msgs COUNT OUTPUT\n");
        return 2;
    }
    char* end = NULL;
    unsigned long count = strtoul(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || count == 0 || count > 4000000) {
        fprintf(stderr, "gen_msgs: COUNT must be 1 to 4000000\n");
        return 2;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        perror(argv[2]);
        return 1;
    }
    static char record[64 * 1024];
    char field[96];
    long number = 0;
    for (unsigned long i = 0; i < count; ++i) {
        char* p = record;
        number += rngBelow(10) == 0 ? 2 + (long)rngBelow(4) : 1;
        p = putText(p, rngBelow(5) < 2 ? "ALL" : PICK(names));
        p = putText(p, PICK(names));
        p = putText(p, PICK(subjects));
        snprintf(field, sizeof field, "%ld", number);
        p = putText(p, field);
        long reply = (rngBelow(10) < 3 && number > 1) ? 1 + (long)rngBelow((uint32_t)number - 1) : 0;
        snprintf(field, sizeof field, "%ld", reply);
        p = putText(p, field);
        snprintf(field, sizeof field, "%02u-%02u-%02u", 1 + rngBelow(12), 1 + rngBelow(28), 88 + rngBelow(8));
        p = putText(p, field);
        snprintf(field, sizeof field, "%02u:%02u", rngBelow(24), rngBelow(60));
        p = putText(p, field);
        p = putText(p, rngBelow(100) < 85 ? "PUBLIC" : "PRIVATE");
        p = putText(p, rngBelow(2) ? "Y" : "N");
        p = putText(p, rngBelow(20) == 0 ? "Y" : "N");
        p = putText(p, "TEXT:");
        uint32_t lines = rngBelow(33) == 0 ? 20 + rngBelow(150) : 1 + rngBelow(13);
        for (uint32_t k = 0; k < lines; ++k) p = putTextLine(p);
        p = putLine(p, "\xFF", 1);
        if (fwrite(record, 1, (size_t)(p - record), out) != (size_t)(p - record)) {
            perror(argv[2]);
            fclose(out);
            return 1;
        }
    }
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
