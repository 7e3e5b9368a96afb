// The inspector's readings of values: the usual forms of dates and times, record bytes as JSON
// strings and as screen text, and numbers as JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "encode/mbf_value.h"
#include "inspect/cp437_text.h"
#include "inspect/field_forms.h"
#include "inspect/findings.h"
#include "inspect/json_line.h"
#include "platform/fake/fake_stream.h"

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(InspectForms, DatesAndTimes) {
    struct Case {
        const char* text;
        bool date;
    };
    const Case dates[] = {{"000000", true},  {"920101", true},  {"920229", true},  {"930229", false},
                          {"991231", true},  {"790606", true},  {"000101", false}, {"921301", false},
                          {"920100", false}, {"92 101", false}, {"040229", true},  {"920431", false}};
    for (const Case& c : dates) EXPECT_EQ(isCalendarDate(bytes(c.text)), c.date) << c.text;
    const Case times[] = {{"00:00", true},  {"23:59", true},  {"24:00", false},
                          {"12:60", false}, {"12-30", false}, {"1:30 ", false}};
    for (const Case& c : times) EXPECT_EQ(isClockTime(bytes(c.text)), c.date) << c.text;
    EXPECT_EQ(firstControl(bytes("AB\x1B"
                                 "C"),
                           4),
              2);
    EXPECT_EQ(firstControl(bytes("ABC"), 3), -1);
}

std::string json(const std::string& raw) {
    fake::FakeStream stream;
    {
        Writer out(stream);
        putJsonString(out, bytes(raw.c_str()), raw.size());
    }
    return stream.text;
}

std::string shown(const std::string& raw, size_t width) {
    fake::FakeStream stream;
    {
        Writer out(stream);
        putShown(out, bytes(raw.c_str()), raw.size(), width);
    }
    return stream.text;
}

TEST(InspectText, JsonStringsAndScreenText) {
    struct Case {
        std::string raw;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x1B[2J\x7F", "\"\\u001b[2J\\u007f\""},
        {"Caf\x82 \xE3\xFF", "\"Caf\xC3\xA9 \xCF\x80\xC2\xA0\""},
    };
    for (const Case& c : cases) EXPECT_EQ(json(c.raw), c.json) << c.raw;
    // The screen shows control bytes as the PC's glyphs; a field takes exactly its width.
    EXPECT_EQ(shown("\x01Hi\x82", 6), "\xE2\x98\xBAHi\xC3\xA9  ");
    EXPECT_EQ(shown("ABCDEFGH", 3), "ABC");
}

// JSON numbers never take exponent form, whatever the MBF real: the extremes of both widths,
// a fraction and a whole number too large for a double's exact integers read back unchanged.
TEST(InspectText, JsonNumbersWithoutExponent) {
    const uint8_t singles[][4] = {
        {0x00, 0x00, 0x00, 0x01},  // the smallest
        {0xFF, 0xFF, 0x7F, 0xFF},  // the largest
        {0x00, 0x00, 0x80, 0xFF},  // its negative
        {0xCD, 0xCC, 0x4C, 0x7D},  // about 0.1
    };
    const uint8_t doubles[][8] = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // a whole number far above 2^53
        {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20},  // a small one of many digits
    };
    std::vector<double> values;
    for (const auto& s : singles) values.push_back(mbfSingleValue(s));
    for (const auto& d : doubles) values.push_back(mbfDoubleValue(d));
    for (const double value : values) {
        fake::FakeStream stream;
        {
            Writer out(stream);
            putJsonNumber(out, value);
        }
        const std::string& text = stream.text;
        EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

}  // namespace

// A check's finding keeps to 100 columns, counted in characters, however long its numbers and
// texts: a longer one is cut at a character boundary and ends in "...".
TEST(InspectFindings, CheckLinesKeepTo100Columns) {
    fake::FakeStream stream;
    const std::string eAcute = "\xC3\xA9";  // two bytes, one column
    std::string wide;
    for (int i = 0; i < 80; ++i) wide += eAcute;
    {
        Writer out(stream);
        Writer err(stream);
        Findings findings(Mode::Check, out, err);
        findings.error({"record", 4294967295LL}, 4294967295ULL, "%s", std::string(40, 'x').c_str());
        findings.note({"record", 1}, 0, "a text of %s", wide.c_str());
    }
    const std::string fits = "error: record 4294967295, byte 4294967295: " + std::string(40, 'x') + "\n";
    // 34 columns before the text, so 63 of its characters and the mark make 100.
    std::string cut = "note: record 1, byte 0: a text of ";
    for (int i = 0; i < 63; ++i) cut += eAcute;
    cut += "...\n";
    EXPECT_EQ(stream.text.substr(0, fits.size() + cut.size()), fits + cut);
}
