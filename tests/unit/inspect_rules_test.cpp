// zantex-inspect --check against the formats, on files built here byte by byte from the
// layouts (never through the inspector's or the conversion's own tables): every rule's damage
// is found where it lies, with its grade; sound files pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"

namespace {

// MBF singles, bytes in file order.
const std::string kMbfZero("\x00\x00\x00\x00", 4);
// The exponent is the last byte and 0x81 stands for 2^0; the top bit of the third byte is the sign
// and the bits below it are the fraction behind an implied leading 1. So 0x40 0x82 is 1.5 * 2 = 3,
// and 0x80 0x81 is -1. The explicit length 4 is needed: built from the bare literal, the string
// would end at its first zero byte and be empty.
const std::string kMbfOne("\x00\x00\x00\x81", 4);
const std::string kMbfTwo("\x00\x00\x00\x82", 4);
const std::string kMbfThree("\x00\x00\x40\x82", 4);
const std::string kMbfMinusOne("\x00\x00\x80\x81", 4);
const std::string kMbfOneAndAHalf("\x00\x00\x40\x81", 4);
// The 24-bit significand 0xBEBC1F is 12499999, scaled by 8: the stored value is 99999992, the
// nearest single below 99999999.
const std::string kMbf99999999("\x1F\xBC\x3E\x9B", 4);

// Overwrites bytes in a copy, so one sound image can serve many damaged cases. The size stays the
// same as long as `put` ends within `bytes`; past the end the string would grow and shift nothing
// back. A literal passed as `put` stops at its first zero byte, so fields with zeros need a
// std::string with a length.
std::string with(std::string bytes, size_t at, const std::string& put) {
    bytes.replace(at, put.size(), put);
    return bytes;
}

// The Corvane user file's first record, field by field from its layout.
std::string sysopRecord() {
    std::string r(400, ' ');
    r = with(r, 0, "SYSOP");
    r = with(r, 25, "CITY, ST");
    r = with(r, 49, "KELPYNIX");
    r = with(r, 61, "(000)000-0000");
    r = with(r, 74, "(000)000-0000");
    r = with(r, 87, "000000");
    r = with(r, 93, "00:00");
    r = with(r, 98, "NN\x02");
    r = with(r, 101, "000000");
    // Byte 107 is the security level, 0xFF here; userRecord replaces just that one of these eight
    // bytes.
    r = with(r, 107, std::string("\xFF\x00\x00\x17\x00\x00\x00\x00", 8));
    r = with(r, 115, std::string(8, '\0'));
    r = with(r, 183, std::string(2, '\0'));
    r = with(r, 185, "000000");
    // Covers bytes 191 to 207. Byte 198, the eighth, is the 0x01 that the "sysop flags" case turns
    // into 0x03.
    r = with(r, 191, std::string("\x00\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x00", 17));
    r = with(r, 208, std::string(16, '\0'));
    r[224] = 'N';
    // Zeros up to the record's end, 225 + 175 = 400. The message numbers start here, four bytes
    // each, and four zero bytes are an MBF 0.
    r = with(r, 225, std::string(175, '\0'));
    return r;
}

// A user is the sysop's record with name, city, date and level replaced, so a change to
// sysopRecord reaches the users too. The name may have at most 25 characters, since the padding
// length is unsigned, and must be in upper case to count as sound.
std::string userRecord(const std::string& name, uint8_t level) {
    std::string r = with(sysopRecord(), 0, name + std::string(25 - name.size(), ' '));
    r = with(r, 25, "DALLAS, TX              ");
    r = with(r, 87, "920101");
    r[107] = static_cast<char>(level);
    return r;
}

// Three records at bytes 0, 400 and 800, which is why the damage cases write their offsets as 400
// + field or 800 + field.
std::string soundUsers() { return sysopRecord() + userRecord("ANN LEE", 1) + userRecord("BOB", 2); }

// A message of one text block: header fields from the layout, text "HELLO" and its line end.
std::string message(const std::string& number) {
    std::string m(256, ' ');
    // The message number fills bytes 1 to 4 and the second number, 0 here, bytes 5 to 8; byte 0
    // stays a space as the status.
    m = with(m, 1, number + kMbfZero);
    // The length in 128-byte blocks, header block included: 256 / 128 = 2. It has to change if the
    // text outgrows its one block.
    m[9] = 2;
    // Date, time and recipient adjoin without separators, at bytes 10, 18 and 23.
    m = with(m, 10, "03-14-9209:15ALL");
    m = with(m, 48, kMbfZero + "00:00");
    m = with(m, 58, "ANN");
    m = with(m, 83, "HI");
    // The fixed byte at 120, a blank eMark at 121 and six reserved zero bytes, up to the end of
    // the header block.
    m = with(m, 120, std::string("\xE1 \x00\x00\x00\x00\x00\x00", 8));
    m = with(m, 128, "HELLO\xE3");
    return m;
}

// Four singles at bytes 0, 4, 8 and 12, the last one the reserved number, then blanks: 16 + 112 =
// 128 bytes, one block. The blanks include the lock bytes, 16 to 21, which must be spaces in a
// sound base.
std::string baseHeader(const std::string& high, const std::string& low, const std::string& count) {
    return high + low + count + kMbfZero + std::string(112, ' ');
}

// The numbers 1 and 3 leave a gap, so highest (3) and count (2) differ and a check that mixed them
// up would show.
std::string soundBase() { return baseHeader(kMbfThree, kMbfOne, kMbfTwo) + message(kMbfOne) + message(kMbfThree); }

// One field to a line, the text behind "TEXT:", and a line of 0xFF alone to close the record. With
// a one-digit number and "Hello" it is 68 bytes long.
std::string exportRecord(const std::string& number, const std::string& text) {
    return "All\r\nAnn\r\nHi\r\n" + number + "\r\n0\r\n03-14-92\r\n09:15\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\n" + text +
           "\r\n\xFF\r\n";
}

// Each call gets a scenario of its own, so no file or state carries over between cases. The
// scenario isn't an argument of inspect, so it has to stay alive until the call returns. The
// arguments must name the file "FILE".
fuzzcheck::InspectRun inspectFile(const std::string& bytes, const std::vector<std::string>& arguments) {
    fuzzcheck::Scenario run;
    run.files.addFile("FILE", bytes);
    return fuzzcheck::inspect(arguments);
}

fuzzcheck::InspectRun check(const char* kind, const std::string& bytes) {
    return inspectFile(bytes, {"--check", kind, "FILE"});
}

// The finding is looked for anywhere in the output, so a damage may cause further findings as
// well. The exit code limits that for notes: a row with 0 also demands that no error was reported.
struct Rule {
    const char* name;
    const char* kind;
    std::string bytes;
    const char* finding;  // the start of the finding line, or of its text after the place
    int exitCode;         // 1 for an error, 0 for a note
};

void expectFindings(const std::vector<Rule>& rules) {
    for (const Rule& r : rules) {
        const fuzzcheck::InspectRun run = check(r.kind, r.bytes);
        EXPECT_EQ(run.exitCode, r.exitCode) << r.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(r.finding), std::string::npos) << r.name << "\n" << run.out;
    }
}

TEST(InspectRules, SoundFilesPass) {
    struct Sound {
        const char* kind;
        std::string bytes;
    };
    const Sound sound[] = {
        {"cvnusers", soundUsers()},
        {"cvnusers", sysopRecord()},                           // no user converted
        {"cvnusers", with(soundUsers(), 49, "OTHERPASS   ")},  // another sysop password setting
        {"cvnmsgs", soundBase()},
        // The empty base of a finished run, with no message met.
        {"cvnmsgs", baseHeader(kMbfZero, kMbf99999999, kMbfZero)},
        {"wcexport", exportRecord("1", "Hello") + exportRecord("2", "Bye")},
        // Blanks around a number are no change of it.
        {"wcexport", exportRecord(" 1 ", "Hello") + exportRecord("2\t", "Bye")},
    };
    for (const Sound& s : sound) {
        const fuzzcheck::InspectRun run = check(s.kind, s.bytes);
        EXPECT_EQ(run.exitCode, 0) << s.kind << "\n" << run.out << run.err;
        // The whole output is compared, so even a note, which leaves the exit status at 0, fails a
        // sound file.
        EXPECT_EQ(run.out, "0 errors, 0 notes\n") << s.kind;
    }
}

TEST(InspectRules, CorvaneUserFile) {
    const std::string users = soundUsers();
    // A 128-byte header and twelve 256-byte messages make exactly 3200 bytes, or eight user
    // records of 400. The size alone can't give the base away, so the finding has to come from its
    // content.
    std::string baseOf3200 = baseHeader(kMbfOne, kMbfOne, kMbfOne);
    while (baseOf3200.size() < 3200) baseOf3200 += message(kMbfOne);
    // Records count from 0, the sysop's, and the byte is the place in the file. It can lie inside
    // a field: "Bob" is reported at 801, its first lower-case letter, and msgNumbers[3] at 400 +
    // 225 + 3 * 4 = 637.
    expectFindings({
        {"empty", "cvnusers", "", "error: file, byte 0: the file is 0 bytes long", 1},
        {"zero bytes", "cvnusers", std::string(1200, '\0'),
         "error: record 0, byte 0: not the sysop record the conversion writes: userName differs", 1},
        {"zero bytes, user", "cvnusers", std::string(1200, '\0'), "error: record 2, byte 800: userName is blank", 1},
        {"blank name", "cvnusers", with(users, 400, std::string(25, ' ')),
         "error: record 1, byte 400: userName is blank", 1},
        {"name behind a zero byte", "cvnusers", with(users, 400, std::string(" \0ANN", 5)),
         "error: record 1, byte 400: userName is blank", 1},
        {"lower-case name", "cvnusers", with(users, 801, "ob"),
         "error: record 2, byte 801: userName holds lower-case letters", 1},
        {"sysop city", "cvnusers", with(users, 25, "DALLAS, TX"),
         "error: record 0, byte 25: not the sysop record the conversion writes: city differs", 1},
        {"sysop level", "cvnusers", with(users, 107, "\x01"),
         "error: record 0, byte 107: not the sysop record the conversion writes: securityLevel differs", 1},
        {"sysop flags", "cvnusers", with(users, 198, "\x03"),
         "error: record 0, byte 198: not the sysop record the conversion writes: flagSet2 differs", 1},
        // 0.5: exponent 128, no fraction bits.
        {"fractional byte count", "cvnusers", with(users, 400 + 115, std::string("\0\0\0\0\0\0\0\x80", 8)),
         "error: record 1, byte 515: byteCount1 is 0.500, not a whole number", 1},
        {"negative byte count", "cvnusers", with(users, 400 + 208, std::string("\0\0\0\0\0\0\x80\x81", 8)),
         "note: record 1, byte 608: byteCount2 is negative (-1)", 0},
        {"negative message number", "cvnusers", with(users, 400 + 225 + 12, kMbfMinusOne),
         "error: record 1, byte 637: msgNumbers[3] is -1, not a message number", 1},
        {"fractional message number", "cvnusers", with(users, 800 + 225, kMbfOneAndAHalf),
         "error: record 2, byte 1025: msgNumbers[0] is 1.500, not a message number", 1},
        {"not whole records", "cvnusers", users + "1234567",
         "error: record 3, byte 1200: the file ends 7 bytes into a record", 1},
        // A base whose size happens to be a multiple of 400.
        {"a message base", "cvnusers", baseOf3200,
         "error: file, byte 0: it looks like a Corvane message base (cvnmsgs), not a Corvane user file", 1},
    });
}

TEST(InspectRules, CorvaneMessageBase) {
    const std::string base = soundBase();
    // The header takes the first 128 bytes and each message 256, so message 2 starts at 384 and
    // its fixed byte is at 384 + 120 = 504.
    const size_t m1 = 128;
    const size_t m2 = 128 + 256;
    // Messages count from 1, unlike the user file's records. Damage to the lock bytes, 16 to 21,
    // is an error, while the fill from byte 22 on gets a note.
    expectFindings({
        {"lock bytes", "cvnmsgs", with(base, 16, "L"),
         "error: header, byte 16: byte 16 is 0x4C, not a space: the base reads as locked", 1},
        {"lock bytes, last", "cvnmsgs", with(base, 21, std::string(1, '\0')),
         "error: header, byte 21: byte 21 is 0x00, not a space", 1},
        {"fill", "cvnmsgs", with(base, 22, "x"), "note: header, byte 22: byte 22 of the fill is 0x78, not a space", 0},
        {"reserved number", "cvnmsgs", with(base, 12, kMbfOne), "note: header, byte 12: reservedNumber is not 0", 0},
        {"status", "cvnmsgs", with(base, m1, "P"), "error: message 1, byte 128: status 0x50 is none of", 1},
        {"fixed byte", "cvnmsgs", with(base, m2 + 120, "\xE0"),
         "error: message 2, byte 504: fixedByte is 0xE0, not 0xE1", 1},
        {"eMark", "cvnmsgs", with(base, m1 + 121, "e"), "error: message 1, byte 249: eMark 0x65 is neither 'E' nor ' '",
         1},
        {"rMark", "cvnmsgs", with(base, m1 + 57, "r"), "error: message 1, byte 185: rMark 0x72 is neither 'R' nor ' '",
         1},
        {"rMark without a second number", "cvnmsgs", with(base, m1 + 57, "R"),
         "note: message 1, byte 185: rMark is 'R' though secondNumber is 0 or less", 0},
        {"reserved bytes", "cvnmsgs", with(base, m2 + 122 + 5, "\x01"),
         "error: message 2, byte 511: reserved byte 5 is 0x01, not 0", 1},
        {"fractional message number", "cvnmsgs", with(base, m2 + 1, kMbfOneAndAHalf),
         "error: message 2, byte 385: messageNumber is 1.500, not a whole number", 1},
        {"fractional second number", "cvnmsgs", with(base, m1 + 5, kMbfOneAndAHalf),
         "error: message 1, byte 133: secondNumber is 1.500, not a whole number", 1},
        {"counts not stored", "cvnmsgs", with(base, 0, std::string(12, '\0')),
         "error: header, byte 0: the header says highest 0; the messages give 3", 1},
        {"count", "cvnmsgs", with(base, 8, kMbfOne),
         "error: header, byte 8: the header says count 1; the messages give 2", 1},
        // What a conversion that never stored its counts leaves: a sound empty base.
        {"empty base as created", "cvnmsgs", baseHeader(kMbfZero, kMbfZero, kMbfZero),
         "note: header, byte 0: no messages and no counts stored", 0},
        {"no header", "cvnmsgs", "", "error: header, byte 0: the file is 0 bytes long", 1},
    });
}

// The records end at a Ctrl-Z behind whole records, wherever the reader's 2,048-byte fills
// put it, and at a Ctrl-Z alone; inside a record it cuts the record.
TEST(InspectRules, CtrlZBehindWholeRecords) {
    const std::string one = exportRecord("1", "Hello");
    // Records padded to end exactly at byte `end`.
    const auto endingAt = [&](size_t end) {
        std::string records;
        // Stops while there is still room for more than one record, so that the last one can take
        // up the rest as padding. For 2048 it writes 28 records, 1923 bytes in all.
        int number = 1;
        while (records.size() + 2 * one.size() <= end) records += exportRecord(std::to_string(number++), "Hello");
        // The difference is unsigned, so the room left must hold the last record unpadded. For
        // 2048 that is 2048 - 1923 - 69 = 56 bytes of padding; the 69 comes from the two-digit
        // number.
        const size_t pad = end - records.size() - exportRecord(std::to_string(number), "Hello").size();
        return records + exportRecord(std::to_string(number), "Hello" + std::string(pad, 'x'));
    };
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
    };
    // Offsets count from 0, so byte 2,047 is the last of the first fill and 2,048 the first of the
    // second. Cutting endingAt(2058) to 2048 bytes takes off the closing line and a little of the
    // text, which leaves the last record open.
    const Case cases[] = {
        {"a lone Ctrl-Z", "\x1A", 0},
        {"Ctrl-Z at byte 2,046", endingAt(2046) + "\x1A", 0},
        {"Ctrl-Z at byte 2,047", endingAt(2047) + "\x1A", 0},
        {"Ctrl-Z at byte 2,048, the first of a fill", endingAt(2048) + "\x1A", 0},
        {"Ctrl-Z at byte 2,049", endingAt(2049) + "\x1A", 0},
        {"Ctrl-Z at byte 4,096", endingAt(4096) + "\x1A", 0},
        {"Ctrl-Z at byte 2,048, bytes behind it", endingAt(2048) + "\x1A junk\r\n", 0},
        {"Ctrl-Z inside a record", one + one.substr(0, 20) + "\x1A", 1},
        {"Ctrl-Z at byte 2,048 inside a record", endingAt(2058).substr(0, 2048) + "\x1A", 1},
        {"stray bytes behind whole records, from byte 2,048", endingAt(2048) + "abc", 1},
        {"stray bytes behind whole records", endingAt(2046) + "abc", 1},
    };
    for (const Case& c : cases) {
        const fuzzcheck::InspectRun run = check("wcexport", c.bytes);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out;
        if (c.exitCode == 0) {
            // The search starts before the final line end, to find the start of the last line.
            // With a single line rfind gives npos, and npos + 1 is 0, the start of the output.
            EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), "0 errors, 0 notes\n") << c.name;
        }
        // Every record closed by its end line before the Ctrl-Z becomes a message.
        const std::string before = c.bytes.substr(0, c.bytes.find('\x1A'));
        size_t whole = 0;
        for (size_t at = before.find("\xFF\r\n"); at != std::string::npos; at = before.find("\xFF\r\n", at + 1))
            ++whole;
        const fuzzcheck::InspectRun listing = inspectFile(c.bytes, {"wcexport", "FILE"});
        // The leading line end keeps a count of 9 from matching "29 messages"; " message" without
        // its plural matches one record as well as several.
        EXPECT_NE(listing.out.find("\n" + std::to_string(whole) + " message"), std::string::npos) << c.name << "\n"
                                                                                                  << listing.out;
    }
}

// Every listing line keeps within 79 columns whatever the numbers, and numbers are whole.
TEST(InspectListing, ColumnsHoldAnyNumber) {
    // A single keeps 24 bits, so near 2^31 its steps are 128 wide: 16777215 * 128 = 2147483520.
    const std::string mbfLargest("\xFF\xFF\x7F\x9F", 4);   // 2147483647 as stored: 2147483520
    const std::string mbfSmallest("\x00\x00\x80\xA0", 4);  // -2147483648
    const std::string mbfHuge("\x00\x00\x00\xFF", 4);      // 2^126
    // The lowest number and the count agree with the messages; the highest doesn't, since the
    // third message holds 2^126. That gives the one error expected below.
    const std::string base =
        baseHeader(mbfLargest, mbfSmallest, kMbfThree) + message(mbfSmallest) + message(mbfLargest) + message(mbfHuge);
    // The number column is 11 wide, just enough for -2147483648; a number too wide for it shows as
    // "over 10^11". The error would take 87 columns on one line, so it goes on in an indented
    // second one. The blocks are the header and three messages of two: 1 + 3 * 2 = 7.
    EXPECT_EQ(inspectFile(base, {"cvnmsgs", "FILE"}).out,
              "Header: highest 2147483520, lowest -2147483648, count 3\n"
              "       Msg# S To               From             Subject           Date     Blk\n"
              "-2147483648   ALL              ANN              HI                03-14-92   2\n"
              " 2147483520   ALL              ANN              HI                03-14-92   2\n"
              " over 10^11   ALL              ANN              HI                03-14-92   2\n"
              "error: header, byte 0: the header says highest 2147483520; the messages give\n"
              "    over 10^11\n"
              "3 messages in 7 blocks of 128 bytes\n");
    // The conversion reads a long run of digits as a 32-bit number: 2863311528 is -1431655768,
    // which an MBF single stores as -1431655680.
    const std::string exported = exportRecord("2863311528", "Hello") + exportRecord("-2147483648", "Hello");
    const std::string listing = inspectFile(exported, {"wcexport", "FILE"}).out;
    // The expected number also pins the rounding: 1431655768 / 128 is 11184810.6875, and the
    // fraction is dropped, not rounded up, to give 11184810 * 128 = 1431655680.
    EXPECT_NE(listing.find("\n       1 -1431655680   All              Ann              Hi                 2\n"),
              std::string::npos)
        << listing;
    // -2147483648 is a power of two, so a single holds it exactly and it comes back unchanged.
    EXPECT_NE(listing.find("\n       2 -2147483648   All"), std::string::npos) << listing;
}

}  // namespace
