// The per-user mapping and the security levels, on record buffers built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "encode/ascii_case.h"
#include "encode/fields.h"
#include "users/map_user.h"
#include "users/profiles.h"
#include "users/source_file.h"
#include "users/source_record.h"
#include "users/target_record.h"
#include "users/user_fields.h"

namespace {

// A source record buffer as SourceUserFile holds it: zero behind the record.
struct Source {
    uint8_t bytes[kSourceBufferSize] = {};
    uint16_t length = 1024;

    // Writes a counted text, the length byte and then the characters, with no zero byte after it.
    // It does not look at length, so a test can place text beyond the record's end on purpose.
    // Returning the record lets the calls be chained.
    Source& text(uint16_t offset, const std::string& value) {
        bytes[offset] = static_cast<uint8_t>(value.size());
        std::memcpy(bytes + offset + 1, value.data(), value.size());
        return *this;
    }
    // Stores the low size bytes of value, lowest first, as the source layout has its numbers:
    // 0x1234 with size 2 becomes 34 12.
    Source& put(uint16_t offset, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }
};

constexpr uint8_t kUnset = 0xA5;  // what a target byte holds before the mapping

// Starts with every byte at kUnset, so a test can tell a byte the mapping left alone from one it
// set to zero or to a space.
struct Target {
    uint8_t bytes[tgt::kRecordSize];
    Target() { std::memset(bytes, kUnset, sizeof bytes); }
    // Returns the raw bytes, zero bytes included, so binary fields compare as exactly as texts do.
    std::string field(uint16_t offset, int width) const {
        return std::string(reinterpret_cast<const char*>(bytes + offset), static_cast<size_t>(width));
    }
};

// The text must not be longer than width: the difference is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// Encodes with the same function the mapping uses, so a comparison with it checks which value was
// stored, not the encoding itself. ByteCountsAreExactProducts checks two bytes of the encoding
// directly.
std::string mbfDouble(int64_t value) {
    uint8_t bytes[8];
    toMbfDoubleWide(bytes, value);
    return std::string(reinterpret_cast<const char*>(bytes), 8);
}

class UsersMapping : public ::testing::Test {
protected:
    // Lives as long as one test, so levels carry over between the mapUser calls of a test but not
    // from one test to the next.
    ProfileList profiles;
};

TEST_F(UsersMapping, EveryMappedFieldAndNothingElse) {
    Source s;
    s.text(src::kUserName, "John Doe")
        .text(src::kPassword, "secret")
        .text(src::kPhone1, "(214)555-0101")
        .text(src::kPhone2, "(214)555-0199")
        .text(src::kProfileName, "Normal")
        .text(src::kCity, "Dallas")
        .text(src::kState, "TX")
        .text(src::kText1, "first text")
        .text(src::kText2, "second text")
        .put(src::kByte2, 42, 1)
        .put(src::kDate1, 33602, 2)
        .put(src::kTime1, 45296, 4)
        .put(src::kDate2, 33633, 2)
        .put(src::kDate3, 33661, 2)
        .put(src::kNumber1, 0x1234, 2)
        .put(src::kNumber2, 0xBEEF, 2)
        .put(src::kNumber3, 7, 2)
        .put(src::kKbCount1, 100, 4)
        .put(src::kKbCount2, 1, 4)
        .put(src::kKbCount3, 0, 4);
    Target t;
    ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));

    struct Expected {
        const char* field;
        uint16_t offset;
        std::string bytes;
    };
    // Days count from 1 January 1900: 33602 is 1 January 1992, 33633 is 31 days later and 33661 is
    // the leap day, 29 February. 45296 seconds are 12 hours, 34 minutes and 56 seconds, and the
    // seconds are dropped. The kilobyte counts 100, 1 and 0 become 102400, 1024 and 0 bytes.
    // Normal is the first profile met, hence level 1.
    const Expected expected[] = {
        {"userName", tgt::kUserName, padded("JOHN DOE", 25)},
        {"city", tgt::kCity, padded("DALLAS, TX", 24)},
        {"password", tgt::kPassword, padded("SECRET", 12)},
        {"phone1", tgt::kPhone1, "(214)555-0101"},
        {"phone2", tgt::kPhone2, "(214)555-0199"},
        {"date1", tgt::kDate1, "920101"},
        {"time1", tgt::kTime1, "12:34"},
        {"date2", tgt::kDate2, "920201"},
        {"securityLevel", tgt::kSecurityLevel, std::string(1, '\x01')},
        {"number1", tgt::kNumber1, "\x34\x12"},
        {"byte2", tgt::kByte2, std::string(1, '\x2A')},
        {"number2", tgt::kNumber2, "\xEF\xBE"},
        {"number3", tgt::kNumber3, std::string("\x07\x00", 2)},
        {"byteCount1", tgt::kByteCount1, mbfDouble(102400)},
        {"text1", tgt::kText1, padded("FIRST TEXT", 30)},
        {"text2", tgt::kText2, padded("SECOND TEXT", 30)},
        {"date3", tgt::kDate3, "920229"},
        {"byteCount2", tgt::kByteCount2, mbfDouble(1024)},
        {"byteCount3", tgt::kByteCount3, std::string(8, '\0')},
    };
    // Marks the bytes that have an expectation; the loop after the checks then demands that all
    // the others still hold kUnset.
    std::vector<bool> mapped(tgt::kRecordSize, false);
    for (const Expected& e : expected) {
        EXPECT_EQ(t.field(e.offset, static_cast<int>(e.bytes.size())), e.bytes) << e.field;
        for (size_t i = 0; i < e.bytes.size(); ++i) mapped[e.offset + i] = true;
    }
    for (uint16_t i = 0; i < tgt::kRecordSize; ++i)
        if (!mapped[i]) {
            EXPECT_EQ(t.bytes[i], kUnset) << "unmapped byte " << i << " was changed";
        }
    // Every field the table maps has its expectation here, so a new row cannot go unchecked.
    for (const UserField& f : kUserFields) {
        if (!hasTarget(f) || f.conversion == Conversion::Keep) continue;
        const bool checked = std::any_of(std::begin(expected), std::end(expected), [&](const Expected& e) {
            // Offset and width are compared as well as the name, so a row that is moved or widened
            // in the table fails here until its expectation follows.
            return std::string(e.field) == f.name && e.offset == f.target && e.bytes.size() == f.width;
        });
        EXPECT_TRUE(checked) << f.name << " is mapped but not checked";
    }
}

TEST_F(UsersMapping, BlankNamesAreSkippedOthersKept) {
    struct Case {
        std::string name;
        bool converted;
        std::string field;
    };
    // The first byte that is not a space decides: if it is zero, or if there is none, the name is
    // blank, whatever letters follow the zero. Leading spaces before a letter are kept, and a long
    // name is cut at 25 characters.
    const Case cases[] = {
        {"", false, ""},
        {"     ", false, ""},
        {std::string("\0Bob", 4), false, ""},
        {std::string("  \0Bob", 6), false, ""},
        {"  Bob", true, padded("  BOB", 25)},
        {"bob o'neil", true, padded("BOB O'NEIL", 25)},
        {"A name far longer than the field", true, "A NAME FAR LONGER THAN TH"},
    };
    for (const Case& c : cases) {
        Source s;
        s.text(src::kUserName, c.name).text(src::kProfileName, "X");
        Target t;
        EXPECT_EQ(mapUser(t.bytes, s.bytes, s.length, profiles), c.converted) << '"' << c.name << '"';
        if (c.converted) {
            EXPECT_EQ(t.field(tgt::kUserName, 25), c.field);
        } else {
            // Blankness is judged on the name already written to the target, so the name field may
            // change; the city and the level must not.
            EXPECT_EQ(t.bytes[tgt::kCity], kUnset) << "a skipped record set more than its name";
            EXPECT_EQ(t.bytes[tgt::kSecurityLevel], kUnset);
        }
    }
    EXPECT_EQ(profiles.first->next, nullptr) << "only converted users take a level";
}

TEST_F(UsersMapping, NameWithTopBitLengthIsBlank) {
    Source s;
    s.text(src::kUserName, "Bob");
    // The three letters are still there, but the length byte now has its top bit set. Such a text
    // counts as empty instead of as 131 characters long, so the user is skipped.
    s.bytes[src::kUserName] = 0x83;
    Target t;
    EXPECT_FALSE(mapUser(t.bytes, s.bytes, s.length, profiles));
}

TEST_F(UsersMapping, ComposedCity) {
    struct Case {
        std::string city, state, field;
    };
    // The field is city, separator and state, cut at 24 characters. Truth or Consequences has 21,
    // the separator makes 23, and one letter of NM still fits. A zero byte ends either part early.
    // The separator stays when one part is empty, but goes when both are, which leaves a blank
    // field. Only a to z are raised, so the byte E9 stays as it is.
    const Case cases[] = {
        {"Dallas", "TX", "DALLAS, TX"},
        {"", "TX", ", TX"},
        {"Dallas", "", "DALLAS, "},
        {"", "", ""},
        {"Truth or Consequences", "NM", "TRUTH OR CONSEQUENCES, N"},
        {std::string("Dal\0las", 7), "TX", "DAL, TX"},
        {"Dallas", std::string("T\0X", 3), "DALLAS, T"},
        {std::string("\0", 1), std::string("\0", 1), ""},
        {"caf\xE9", "qc", "CAF\xE9, QC"},
        // The city's first 22 characters and the separator fill the field: no room for the state.
        {"Twenty-two characters!", "TX", "TWENTY-TWO CHARACTERS!, "},
        {"Twenty-three characters", "TX", "TWENTY-THREE CHARACTERS,"},
        {"", "A state longer than its room", ", A STATE LONGER THAN IT"},
    };
    for (const Case& c : cases) {
        Source s;
        s.text(src::kUserName, "U").text(src::kCity, c.city).text(src::kState, c.state);
        Target t;
        ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));
        EXPECT_EQ(t.field(tgt::kCity, 24), padded(c.field, 24)) << c.city << "|" << c.state;
    }
}

// Length bytes that claim more than the text has room for never take bytes from beyond the
// record or the city's room, and a target field never takes more than its width.
TEST_F(UsersMapping, DamagedLengthBytesStayInsideTheRecord) {
    {
        Source s;
        s.text(src::kUserName, "U");
        // 30 characters of city room, then the state "TX"; the city's length byte says 200.
        s.text(src::kCity, std::string(30, 'c')).text(src::kState, "TX");
        s.bytes[src::kCity] = 200;
        CountedString city[256];
        // composeCity is called directly here because its result carries its own length in element
        // 0, which the padded target field would hide.
        composeCity(city, s.bytes, s.length);
        EXPECT_EQ(city[0], 24);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(city + 1), 24), std::string(24, 'c'));
    }
    {
        // A short city whose length byte runs into the state: only the 30 bytes of room are taken.
        Source s;
        s.text(src::kUserName, "U").text(src::kCity, "").text(src::kState, "");
        // The claimed 255 characters would reach the state and beyond. The zero byte behind the A
        // ends the city, and the empty state leaves just the separator after it.
        s.bytes[src::kCity] = 255;
        s.bytes[src::kCity + 1] = 'A';  // the rest of the room is zero: the text ends there
        Target t;
        ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));
        EXPECT_EQ(t.field(tgt::kCity, 24), padded("A, ", 24));
    }
    {
        // A record of 300 bytes: the state's length byte says 255, the record holds 40 of them.
        Source s;
        s.length = 300;
        s.text(src::kUserName, "U").text(src::kCity, "");
        s.bytes[src::kState] = 255;
        for (uint16_t i = src::kState + 1; i < s.length; ++i) s.bytes[i] = 'S';
        CountedString city[256];
        composeCity(city, s.bytes, s.length);
        // An empty city leaves the separator and 22 places, so 22 of the state's 40 characters are
        // taken and the result is 24 long.
        EXPECT_EQ(city[0], 24);
    }
    {
        // A name at the end of a 20-byte record: its 15 bytes in the record, no zero bytes after.
        Source s;
        // The name's length byte is at offset 4 and its text starts at 5, so a record of 20 bytes
        // holds 15 of the 25 characters.
        s.length = 20;
        s.text(src::kUserName, std::string(25, 'n'));
        for (uint16_t i = s.length; i < 40; ++i) s.bytes[i] = 0;
        Target t;
        ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));
        EXPECT_EQ(t.field(tgt::kUserName, 25), padded(std::string(15, 'N'), 25));
    }
}

// A record shorter than 842 bytes lacks the later fields: they read as zero or empty.
TEST_F(UsersMapping, FieldsBeyondAShortRecordReadAsZero) {
    Source s;
    s.length = 400;
    s.text(src::kUserName, "Short").text(src::kProfileName, "P");
    Target t;
    ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));
    EXPECT_EQ(t.field(tgt::kText1, 30), std::string(30, ' '));
    EXPECT_EQ(t.field(tgt::kText2, 30), std::string(30, ' '));
    // Day 0 is 1 January 1900, and a year that ends in 00 is written as six zeros, not as 000101.
    EXPECT_EQ(t.field(tgt::kDate1, 6), "000000");
    EXPECT_EQ(t.field(tgt::kTime1, 5), "00:00");
    EXPECT_EQ(t.field(tgt::kDate3, 6), "000000");
    EXPECT_EQ(t.field(tgt::kNumber1, 2), std::string(2, '\0'));
    EXPECT_EQ(t.bytes[tgt::kByte2], 0);
    EXPECT_EQ(t.field(tgt::kByteCount1, 8), std::string(8, '\0'));
}

// kbCount x 1024 is stored exactly, also where it no longer fits 32 bits.
TEST_F(UsersMapping, ByteCountsAreExactProducts) {
    // 2097151 is the last count whose product stays below 2^31, and 2097152 gives exactly 2^31,
    // which a signed 32-bit product would turn negative. The ends of the int32 range check that
    // the product is made in 64 bits and that negative counts keep their sign.
    const int32_t counts[] = {0, 1, 100, -1, 1024, 2097151, 2097152, 3000000, INT32_MAX, INT32_MIN};
    for (int32_t kb : counts) {
        Source s;
        s.text(src::kUserName, "U")
            .put(src::kKbCount1, static_cast<uint32_t>(kb), 4)
            .put(src::kKbCount2, static_cast<uint32_t>(kb), 4)
            .put(src::kKbCount3, static_cast<uint32_t>(kb), 4);
        Target t;
        ASSERT_TRUE(mapUser(t.bytes, s.bytes, s.length, profiles));
        const std::string expected = mbfDouble(int64_t{kb} * 1024);
        EXPECT_EQ(t.field(tgt::kByteCount1, 8), expected) << kb;
        EXPECT_EQ(t.field(tgt::kByteCount2, 8), expected) << kb;
        EXPECT_EQ(t.field(tgt::kByteCount3, 8), expected) << kb;
    }
    uint8_t twoTo31[8];
    toMbfDoubleWide(twoTo31, int64_t{1} << 31);
    // The last byte is the exponent with a bias of 128 for a mantissa from one half up to one:
    // 2^31 is 0.5 x 2^32, so 128 + 32 = 160. The top bit of the byte before it is the sign.
    EXPECT_EQ(twoTo31[7], 160) << "2,097,152 KB is 2^31 bytes, positive";
    EXPECT_EQ(twoTo31[6] & 0x80, 0);
}

// The names are asked for in order on one list, and levels[i] is what names[i] must get after
// those before it.
struct ProfileCase {
    std::vector<std::string> names;
    std::vector<int> levels;
};

TEST_F(UsersMapping, ProfileLevels) {
    // A name takes the first kept name that begins with it, so GUES finds GUEST, and an empty name
    // finds whatever came first. The other way round is no match: GUESTS is new after GUEST. Only
    // 11 bytes count, so both PROFILE-LONG names are PROFILE-LON and share level 1. Zero bytes are
    // compared like any others, which is why A followed by zero does not match AB, while A alone
    // does.
    const ProfileCase cases[] = {
        {{"NORMAL", "SYSOP", "normal", "GUEST"}, {1, 2, 1, 3}},
        {{"GUEST", "GUESTS", "GUES", "guest"}, {1, 2, 1, 1}},
        {{"", "A", ""}, {1, 2, 1}},
        {{"A", ""}, {1, 1}},
        {{"PROFILE-LONG-1", "PROFILE-LONG-2", "profile-loX", "PROFILE-LON"}, {1, 1, 2, 1}},
        {{std::string("A\0B", 3), std::string("A\0C", 3), "A"}, {1, 2, 1}},
        // A name and a longer one of the same letters but for small bytes: told apart by length.
        {{"AB", "A", std::string("A\0", 2), "A\x01", "a"}, {1, 1, 2, 3, 1}},
        // Only a to z and A to Z are one letter: the bytes beside them and accented ones are not.
        {{"@[", "`{", "\xE9t\xE9", "\xC9T\xC9", "\xE9T\xE9"}, {1, 2, 3, 4, 3}},
        {{"abcdefgh", "ABCDEFGHI", "abcdefghijk", "ABCDEFGH"}, {1, 2, 3, 1}},
    };
    // A name inside a record is read sixteen bytes at a time: whatever follows it is no part of it.
    const auto inRecord = [](ProfileList& list, const std::string& name) {
        uint8_t record[32];
        std::memset(record, 'z', sizeof record);
        // A name of more than 16 bytes is cut here but passed with its full length; the 11 bytes
        // that count are all in place.
        std::memcpy(record, name.data(), name.size() < 16 ? name.size() : 16);
        return levelForProfileInRecord(list, record, static_cast<uint16_t>(name.size()));
    };
    for (const ProfileCase& c : cases) {
        // Each way of asking has its own list, so both number from 1 and must give the same levels
        // without help from each other.
        ProfileList recordProfiles;
        clearProfiles(profiles);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(levelForProfile(profiles, reinterpret_cast<const uint8_t*>(c.names[i].data()),
                                      static_cast<uint16_t>(c.names[i].size())),
                      c.levels[i])
                << "name " << i << " of case starting " << c.names[0];
            EXPECT_EQ(inRecord(recordProfiles, c.names[i]), c.levels[i])
                << "in a record, name " << i << " of case starting " << c.names[0];
        }
    }
}

TEST_F(UsersMapping, ProfileNodesKeepElevenBytesAsFirstMet) {
    levelForProfile(profiles, reinterpret_cast<const uint8_t*>("Normal"), 6);
    levelForProfile(profiles, reinterpret_cast<const uint8_t*>("AVeryLongProfileName"), 20);
    const ProfileNode* first = profiles.first;
    ASSERT_NE(first, nullptr);
    // The node keeps the letters in the case first met, although matching ignores case, and fills
    // the rest with zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->name), 11), std::string("Normal\0\0\0\0\0", 11));
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->next->name), 11), "AVeryLongPr");
    EXPECT_EQ(first->next->level, 2);
    EXPECT_EQ(first->next->next, nullptr);
}

TEST_F(UsersMapping, LevelsStopAt254) {
    for (int i = 0; i < 300; ++i) {
        std::string name = "P";  // appended, not "P" + ...: g++ 12 warns falsely (-Wrestrict) on that
        name += std::to_string(i);
        // The 254th name, P253, is the last to get a level of its own; every later one shares 254.
        const int expected = i < 254 ? i + 1 : 254;
        ASSERT_EQ(levelForProfile(profiles, reinterpret_cast<const uint8_t*>(name.data()),
                                  static_cast<uint16_t>(name.size())),
                  expected)
            << name;
    }
    int nodes = 0;
    for (const ProfileNode* n = profiles.first; n != nullptr; n = n->next) ++nodes;
    // The names past the limit still get their own nodes, although their level no longer tells
    // them apart.
    EXPECT_EQ(nodes, 300);
    // Asked again in another order, far more names than the remembered ones: each keeps its level.
    for (int i = 299; i >= 0; i -= 7) {
        std::string name = "p";
        name += std::to_string(i);
        EXPECT_EQ(levelForProfile(profiles, reinterpret_cast<const uint8_t*>(name.data()),
                                  static_cast<uint16_t>(name.size())),
                  i < 254 ? i + 1 : 254)
            << name;
    }
    nodes = 0;
    for (const ProfileNode* n = profiles.first; n != nullptr; n = n->next) ++nodes;
    // The count is unchanged, so asking for known names added no node.
    EXPECT_EQ(nodes, 300);
}

TEST_F(UsersMapping, ProfileLengthIsBoundedByTheRecord) {
    // A 130-byte record ends 5 bytes into the profile name, whose length byte says 11.
    Source a;
    a.length = 130;
    a.text(src::kUserName, "U").text(src::kProfileName, "ABCDEFGHIJK");
    Target t;
    ASSERT_TRUE(mapUser(t.bytes, a.bytes, a.length, profiles));
    // FGHIJK lies in the buffer right behind the record's end. The zero bytes here show that the
    // record's length, not the name's length byte, set the limit.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(profiles.first->name), 11),
              std::string("ABCDE\0\0\0\0\0\0", 11));
}

// The mapping made the plain way, row by row of the field table, byte by byte: the reference the
// mapping must match for every record.
class PlainMapping {
public:
    // The buffer must be zero behind recordLength, because the number fields are read without a
    // check against it. A blank name stops the walk, so rows after it in the table leave their
    // target bytes alone and take no level. Kept profile names stay from call to call, so one
    // object must see the records in the same order as the mapping it is compared with.
    bool map(uint8_t* target, const uint8_t* source, uint16_t recordLength) {
        for (const UserField& f : kUserFields) {
            if (!hasTarget(f) || f.conversion == Conversion::Keep) continue;
            putField(f, target + f.target, source, recordLength);
            if (f.target == tgt::kUserName && blank(target + f.target)) return false;
        }
        return true;
    }

private:
    // The characters of the counted text at offset that lie inside the record and room.
    static std::string counted(const uint8_t* source, uint16_t recordLength, uint16_t offset, size_t room) {
        // This test comes first because the subtraction below is unsigned and would wrap for an
        // offset at or behind the end. With offset 124 in a 130-byte record it gives 130 - 124 - 1
        // = 5 characters.
        if (offset >= recordLength) return "";
        const size_t length = std::min({size_t{source[offset]}, size_t{recordLength} - offset - 1, room});
        return std::string(reinterpret_cast<const char*>(source + offset + 1), length);
    }
    static std::string untilZero(const std::string& text) { return text.substr(0, text.find('\0')); }
    // Cuts the text at width or fills it up with spaces. A zero byte inside the text is written as
    // it is, so callers that want the text to end there use untilZero first.
    static void putText(uint8_t* field, const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i) field[i] = i < text.size() ? asciiUpper(static_cast<uint8_t>(text[i])) : ' ';
    }
    static bool blank(const uint8_t* name) {
        for (int16_t i = 0; i < tgt::kUserNameWidth; ++i)
            if (name[i] != ' ') return name[i] == 0;
        return true;
    }
    static std::string dayText(uint16_t day) {
        using namespace std::chrono;
        const year_month_day date{sys_days{year{1900} / January / 1} + days{day}};
        const int y = static_cast<int>(date.year());
        // A 16-bit day reaches from 1900 into 2079, so this holds for the years 1900 and 2000, and
        // both give zeros for every day in them.
        if (y % 100 == 0) return "000000";
        char text[16];
        std::snprintf(text, sizeof text, "%02d%02u%02u", y % 100, static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));
        return text;
    }
    static std::string clockText(int32_t seconds) {
        if (seconds < 0) return "00:00";
        char text[16];
        // Hours wrap at a day and seconds are dropped: 90000 seconds are 25 hours and give 01:00.
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 3600 % 24, seconds % 3600 / 60);
        return text;
    }
    // Levels count the names in the order first met, each kept by its first 11 bytes as met; a
    // name takes the first one it begins with, a to z equal to A to Z.
    uint8_t level(const std::string& name) {
        const std::string kept = name.substr(0, kProfileNameSize);
        for (size_t i = 0; i < names_.size(); ++i) {
            bool same = true;
            // Only as many characters as the asked name has are compared, so a prefix matches, and
            // an empty name matches the first entry. Indexing stays in range because every entry
            // is filled up to kProfileNameSize.
            for (size_t c = 0; c < kept.size(); ++c) same = same && asciiUpper(names_[i][c]) == asciiUpper(kept[c]);
            if (same) return static_cast<uint8_t>(std::min<size_t>(i + 1, kHighestLevel));
        }
        // The zero bytes make a longer name differ from a shorter kept one: ABCDEFGHI meets a zero
        // in ninth place after abcdefgh and becomes a new name.
        names_.push_back(kept + std::string(kProfileNameSize - kept.size(), '\0'));
        return static_cast<uint8_t>(std::min<size_t>(names_.size(), kHighestLevel));
    }
    void putField(const UserField& f, uint8_t* field, const uint8_t* source, uint16_t recordLength) {
        // Reads size bytes, lowest first, without looking at the record's length: bytes behind the
        // record are zero in the buffer, so a missing field reads as 0.
        const auto number = [&](int size) {
            uint32_t value = 0;
            for (int i = 0; i < size; ++i) value |= uint32_t{source[f.source + i]} << (8 * i);
            return value;
        };
        switch (f.conversion) {
        case Conversion::Text: {
            // A length byte of 0x80 or more makes the whole text empty instead of cutting it. The
            // record's end is checked first, since a field behind it has no length byte of its
            // own.
            const bool unusable = f.source < recordLength && source[f.source] >= 0x80;
            putText(field, unusable ? "" : counted(source, recordLength, f.source, 255), f.width);
            break;
        }
        case Conversion::ComposedCity: {
            std::string city = untilZero(counted(source, recordLength, src::kCity, src::kCityRoom)) + ", ";
            // A city can fill its 30 characters of room, which with the separator makes 32 and
            // exceeds the 24 of the field. Without this test the unsigned room for the state would
            // wrap.
            if (city.size() < f.width)
                city += untilZero(counted(source, recordLength, src::kState, f.width - city.size()));
            putText(field, city == ", " ? "" : city, f.width);
            break;
        }
        case Conversion::DayToDate:
            // The temporary string lives until the copy is done. Its six characters are the date
            // field's width, as the five of the time are in the next case.
            std::memcpy(field, dayText(static_cast<uint16_t>(number(2))).data(), f.width);
            break;
        case Conversion::SecondsToTime:
            std::memcpy(field, clockText(static_cast<int32_t>(number(4))).data(), f.width);
            break;
        // The zero bytes of a profile name stay in, unlike those of a city, because level compares
        // them too.
        case Conversion::ProfileLevel: *field = level(counted(source, recordLength, f.source, 255)); break;
        case Conversion::CopyByte:
        case Conversion::CopyWord: std::memcpy(field, source + f.source, f.width); break;
        case Conversion::KilobytesToMbfDouble:
            // The cast to a signed type comes before the widening, so FFFFFFFF is -1 and gives
            // -1024 bytes, not some 4 TB.
            toMbfDoubleWide(field, int64_t{static_cast<int32_t>(number(4))} * 1024);
            break;
        case Conversion::Keep:
        case Conversion::CityPart: break;
        }
    }

    // The position of a name is its level less one, so entries are only added at the end.
    std::vector<std::string> names_;
};

// Random records, each field drawn from the cases that matter to it: length bytes at and around
// the widths and 128, zero bytes and the bytes beside a..z inside the texts, records that end
// inside or right behind a field, days and times of every range, the profile names of a board
// (more than are remembered) and new ones.
class RandomRecords {
public:
    // A fixed seed gives the same records on each run with the same standard library, so a failing
    // record number can be looked at again. The distributions may draw differently in another
    // library.
    explicit RandomRecords(uint32_t seed) : random_(seed) {}

    // The order matters: noise first, then the fields over it, written in full even where the
    // record is shorter, and last the zero bytes behind the end. That cuts a field off just as a
    // short record does and keeps the buffer as the mapping expects it. The target gets noise too,
    // so a byte left alone can be told from one that was written.
    uint16_t make(uint8_t* source, uint8_t* target) {
        std::memset(source, 0, kSourceBufferSize);
        const uint16_t length = recordLength();
        for (uint16_t i = 0; i < length; ++i) source[i] = byte();
        for (const UserField& f : kUserFields) {
            switch (f.sourceKind) {
            case SourceKind::CountedText:
                if (f.source == src::kProfileName)
                    putProfile(source + f.source);
                else
                    putText(source + f.source, f.source == src::kState ? 40 : f.width);
                break;
            case SourceKind::DayCount:
                // One day in four is any 16-bit value; the others run from 33000 to 34499, which
                // is May 1990 to June 1994.
                put(source + f.source, pick(4) == 0 ? below(65536) : 33000 + below(1500), 2);
                break;
            case SourceKind::Seconds: put(source + f.source, seconds(), 4); break;
            case SourceKind::Kilobytes: put(source + f.source, kilobytes(), 4); break;
            default: break;
            }
        }
        std::memset(source + length, 0, kSourceBufferSize - length);  // zero behind the record
        for (uint16_t i = 0; i < tgt::kRecordSize; ++i) target[i] = byte();
        return length;
    }

private:
    // n must not be 0: n - 1 would wrap and allow the whole 32-bit range.
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
    uint32_t pick(uint32_t n) { return below(n); }
    uint8_t byte() { return static_cast<uint8_t>(below(256)); }
    uint32_t number() { return std::uniform_int_distribution<uint32_t>()(random_); }
    static void put(uint8_t* at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }

    // Half the records hold every field, as a real file's do; the others end inside or right
    // behind a text.
    uint16_t recordLength() {
        if (pick(2) == 0) {
            const uint16_t full[] = {src::kFullRecord, src::kFullRecord + 1, 1024, kSourceBufferSize};
            if (pick(2) == 0) return full[below(std::size(full))];
            // The added 1 lets the length reach kSourceBufferSize itself, a record with nothing
            // behind it in the buffer.
            return static_cast<uint16_t>(src::kFullRecord + below(kSourceBufferSize - src::kFullRecord + 1));
        }
        std::vector<uint16_t> ends = {kLengthFieldEnd, src::kFullRecord - 1};
        for (const UserField& f : kUserFields) {
            if (f.sourceKind != SourceKind::CountedText) continue;
            // Offset 0 ends the record before the length byte, 1 right behind it, and width + 1
            // right behind a text that fills its field. 31 and 32 do the same for the city, whose
            // room of 30 is larger than its target width of 24.
            for (const int at : {0, 1, 2, int{f.width}, f.width + 1, f.width + 2, 31, 32})
                ends.push_back(static_cast<uint16_t>(f.source + at));
        }
        if (pick(3) == 0) return static_cast<uint16_t>(kLengthFieldEnd + below(src::kFullRecord - kLengthFieldEnd));
        return ends[below(static_cast<uint32_t>(ends.size()))];
    }
    uint8_t lengthByte(uint16_t width) {
        // These are the places where a rule changes: around the target width, around the city's
        // room of 30, and at 127 and 128, where a text becomes unusable.
        const int lengths[] = {0, 1, 2, width - 1, width, width + 1, 30, 31, 32, 127, 128, 200, 255};
        if (pick(4) == 0) return byte();
        return static_cast<uint8_t>(lengths[below(std::size(lengths))]);
    }
    uint8_t character() {
        // Holds the bytes right beside the letters, which must not change case, and small bytes
        // that sort next to zero. The literal's own end is left out of the draw.
        static constexpr char kCharacters[] = "abcxyzABCXYZ @[`{019,-'\x01\x02\x05";
        switch (pick(20)) {
        case 0: return 0;
        case 1: return static_cast<uint8_t>(0x80 + below(128));
        default: return static_cast<uint8_t>(kCharacters[below(sizeof kCharacters - 1)]);
        }
    }
    void putText(uint8_t* at, uint16_t width) {
        at[0] = lengthByte(width);
        // With one character in twenty zero, about seven texts in eight would hold a zero
        // somewhere in their 40 characters. Replacing it in half of the texts leaves enough that
        // run to their full length.
        const bool noZero = pick(2) == 0;
        for (int i = 1; i <= 40; ++i) {
            const uint8_t c = character();
            at[i] = noZero && c == 0 ? 'q' : c;
        }
        // Up to 30 spaces can cover the whole 25 characters of a name, which makes records that
        // are skipped as blank.
        if (pick(8) == 0) std::memset(at + 1, ' ', 1 + below(30));  // a blank start
    }
    void putProfile(uint8_t* at) {
        // Normal and normal must get the same level, and the two long names differ only behind the
        // 11 bytes that are kept.
        static const char* const kBoard[] = {"NEW",        "Normal",           "SYSOP",           "validated",
                                             "Subscriber", "Co-Sysop",         "GUEST",           "normal",
                                             "Twit",       "PROFILE-LONGER-1", "PROFILE-LONGER-2"};
        std::string name;
        if (pick(10) == 0) {
            for (uint32_t i = 0, n = below(14); i < n; ++i) name += static_cast<char>(character());
        } else {
            name = kBoard[below(std::size(kBoard))];
            if (pick(3) == 0) name += std::to_string(below(70));  // more names than remembered slots
        }
        // One length byte in ten does not follow the name, so it may cut the name short or take in
        // some of the z bytes written behind it.
        at[0] = pick(10) == 0 ? lengthByte(11) : static_cast<uint8_t>(name.size());
        std::memset(at + 1, 'z', 16);
        std::memcpy(at + 1, name.data(), std::min<size_t>(name.size(), 16));
    }
    uint32_t seconds() {
        switch (pick(6)) {
        case 0: return number();
        // Negative counts, read as signed by the mapping, must give 00:00.
        case 1: return static_cast<uint32_t>(-static_cast<int32_t>(below(100000)));
        case 2: return 86400 * (1 + below(30)) + below(86400);
        default: return below(86400);
        }
    }
    uint32_t kilobytes() {
        switch (pick(6)) {
        case 0: return 0;
        case 1: return number();
        // A single set bit; the highest, 2^31, reads as the most negative count.
        case 2: return uint32_t{1} << below(32);
        // The range ends at 4194304, so about half of these give products of 2^31 bytes or more.
        default: return below(1u << 22);
        }
    }

    std::mt19937 random_;
};

TEST_F(UsersMapping, MatchesThePlainMappingOfTheTableForRandomRecords) {
    PlainMapping plain;
    RandomRecords records(20240611);
    static uint8_t source[kSourceBufferSize];
    uint8_t expected[tgt::kRecordSize];
    uint8_t made[tgt::kRecordSize];
    for (int n = 0; n < 20000; ++n) {
        const uint16_t length = records.make(source, expected);
        // Both mappings start from the same noise, so a field that neither writes compares equal
        // and one that only one of them writes almost surely does not.
        std::memcpy(made, expected, sizeof made);
        const bool expectedConverted = plain.map(expected, source, length);
        // profiles and plain both grow over all the records, so a level depends on every name met
        // before. The assertion ends the test at the first difference, before a list that has gone
        // astray can spoil later records.
        ASSERT_EQ(mapUser(made, source, length, profiles), expectedConverted)
            << "record " << n << ", length " << length;
        for (const UserField& f : kUserFields) {
            // Rows with the Keep conversion are compared as well if they have a target, which
            // checks that their bytes were left alone. After a skipped record this holds for the
            // fields that were not reached.
            if (!hasTarget(f)) continue;
            ASSERT_EQ(std::string(reinterpret_cast<char*>(made + f.target), f.width),
                      std::string(reinterpret_cast<char*>(expected + f.target), f.width))
                << "record " << n << ", length " << length << ", field " << f.name;
        }
    }
}

}  // namespace
