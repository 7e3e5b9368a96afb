#include <gtest/gtest.h>

#include <string>

#include "encode/ascii_case.h"

namespace {

// Only a..z change; the bytes 20h apart from a letter that are no letters ('@' and '`', '[' and
// '{'), digits, control bytes and code page 437's accented letters stay as they are.
TEST(AsciiCase, UpperChangesTheLettersAToZOnly) {
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<uint8_t>(byte);
        const uint8_t want = byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 0x20) : c;
        ASSERT_EQ(asciiUpper(c), want) << byte;
        ASSERT_EQ(asciiUpper(static_cast<char>(c)), static_cast<char>(want)) << byte;
    }
    EXPECT_EQ(asciiUpper(std::string("c:\\wc30\\Users.`{@[\x81\xE1")), "C:\\WC30\\USERS.`{@[\x81\xE1");
}

TEST(AsciiCase, EqualsIgnoringCaseFoldsLettersAndNothingElse) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"USERS", "users", true}, {"uSeRs", "UsErS", true}, {"", "", true},
        {"USERS", "USER", false}, {"USER", "USERS", false}, {"A@", "A`", false},
        {"[", "{", false},        {"\x81", "\x9A", false},  {"1.DAT", "1.dat", true},
    };
    for (const Case& c : cases) EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    const uint8_t stored[] = {'G', 'u', 'e', 's', 't', 'X'};
    const uint8_t typed[] = {'g', 'U', 'E', 'S', 'T', 'Y'};
    EXPECT_TRUE(equalsIgnoringCase(stored, typed, 5));
    EXPECT_FALSE(equalsIgnoringCase(stored, typed, 6));
}

}  // namespace
