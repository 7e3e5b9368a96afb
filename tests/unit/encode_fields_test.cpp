/*
 * Checks how values are put into record fields: texts copied into fixed-width fields, and whole
 * numbers stored in Microsoft Binary Format, single and double. Small helpers build counted source
 * texts and show stored bytes as hex, lowest address first. The number tests start from byte
 * patterns worked out by hand, then compare the faster conversions with the 64-bit one and finally
 * read stored values back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "encode/mbf_value.h"

namespace {

// Builds a length byte followed by the text. The length has to stay within 255, since the cast
// keeps only its low eight bits.
std::vector<uint8_t> counted(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() + 1);
    bytes[0] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) bytes[i + 1] = static_cast<uint8_t>(text[i]);
    return bytes;
}

std::string field(const std::vector<uint8_t>& source, int16_t width) {
    std::string out(static_cast<size_t>(width) + 2, '#');  // canaries on both sides
    // The field starts one byte into the buffer, so a write just before or just behind it destroys
    // a canary.
    copyToField(reinterpret_cast<uint8_t*>(out.data()) + 1, source.data(), width);
    EXPECT_EQ(out.front(), '#');
    EXPECT_EQ(out.back(), '#');
    return out.substr(1, static_cast<size_t>(width));
}

TEST(CopyToField, FillsUpperCasesAndCuts) {
    // Short texts are padded with spaces and long ones cut to the width. Only a to z change, so
    // the byte E9 stays; zero bytes are copied like others and do not end the text, which is why
    // that source is built with an explicit length.
    struct Case {
        std::vector<uint8_t> source;
        int16_t width;
        std::string expected;
    } cases[] = {
        {counted(""), 6, "      "},
        {counted("CITY, ST"), 24, "CITY, ST                "},
        {counted("sysop"), 25, "SYSOP                    "},
        {counted("longer than field"), 6, "LONGER"},
        {counted("ab\xE9z1"), 5, "AB\xE9Z1"},
        {counted(std::string("\x01\x00\x00\x00\x00", 5)), 5, std::string("\x01\x00\x00\x00\x00", 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(field(c.source, c.width), c.expected);
}

TEST(CopyToField, LengthByteWithTopBitSetLeavesBlank) {
    std::vector<uint8_t> source = counted("abc");
    // A length byte of 80h or more counts as no text at all. Taken as 128 or 255 it would reach
    // far beyond the four bytes held here.
    source[0] = 0x80;
    EXPECT_EQ(field(source, 4), "    ");
    source[0] = 0xFF;
    EXPECT_EQ(field(source, 4), "    ");
}

std::string hex(const uint8_t* bytes, int count) {
    std::string out;
    // Room for a space, two digits and the terminator.
    char piece[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(piece, sizeof piece, i ? " %02X" : "%02X", bytes[i]);
        out += piece;
    }
    return out;
}

TEST(Mbf, WorkedValues) {
    // The last byte is the exponent, with 81h for 2^0. The top bit of the byte before it is the
    // sign, and the rest is the fraction behind a leading 1 that is not stored. 1000 is 1.953125 *
    // 2^9: exponent 81h + 9 = 8Ah and fraction 0.953125 * 128 = 7Ah. For -1000 the sign bit turns
    // 7A into FA. Zero is all bytes zero.
    struct Case {
        int32_t value;
        const char* single;
        const char* dbl;
    } cases[] = {
        {0, "00 00 00 00", "00 00 00 00 00 00 00 00"},
        {1, "00 00 00 81", "00 00 00 00 00 00 00 81"},
        {-1, "00 00 80 81", "00 00 00 00 00 00 80 81"},
        {3, "00 00 40 82", "00 00 00 00 00 00 40 82"},
        {1000, "00 00 7A 8A", "00 00 00 00 00 00 7A 8A"},
        {-1000, "00 00 FA 8A", "00 00 00 00 00 00 FA 8A"},
        {65535, "00 FF 7F 90", "00 00 00 00 00 FF 7F 90"},
        {16777217, "00 00 00 99", "00 00 00 80 00 00 00 99"},
        {99999999, "1F BC 3E 9B", "00 00 00 E0 1F BC 3E 9B"},
        {2147483647, "FF FF 7F 9F", "00 00 00 FE FF FF 7F 9F"},
        {-2147483647 - 1, "00 00 80 A0", "00 00 00 00 00 00 80 A0"},
    };
    for (const auto& c : cases) {
        uint8_t single[4];
        uint8_t dbl[8];
        // Filled with a marker first, so a byte that a conversion fails to write shows up in the
        // hex text.
        std::memset(single, 0xAA, sizeof single);
        std::memset(dbl, 0xAA, sizeof dbl);
        toMbfSingle(single, c.value);
        toMbfDouble(dbl, c.value);
        EXPECT_EQ(hex(single, 4), c.single) << c.value;
        EXPECT_EQ(hex(dbl, 8), c.dbl) << c.value;
    }
}

TEST(Mbf, SingleTruncatesTowardZero) {
    uint8_t a[4];
    uint8_t b[4];
    // A single holds 24 significant bits. 2^24 + 1 needs 25 and loses its last bit; 99999999 needs
    // 27, so its low three bits go and 99999992 remains.
    toMbfSingle(a, 16777217);
    toMbfSingle(b, 16777216);
    EXPECT_EQ(hex(a, 4), hex(b, 4));
    toMbfSingle(a, 99999999);
    toMbfSingle(b, 99999992);
    EXPECT_EQ(hex(a, 4), hex(b, 4));
}

TEST(Mbf, WideDoubleHoldsProductsBeyond32Bits) {
    uint8_t wide[8];
    uint8_t narrow[8];
    // 102400 still fits 32 bits, so both conversions must give the same bytes.
    toMbfDoubleWide(wide, 102400);
    toMbfDouble(narrow, 102400);
    EXPECT_EQ(hex(wide, 8), hex(narrow, 8));
    // 2,097,152 KB is 2^31 bytes: exponent 160, zero fraction, positive.
    toMbfDoubleWide(wide, int64_t{2097152} * 1024);
    EXPECT_EQ(hex(wide, 8), "00 00 00 00 00 00 00 A0");
    // 2^31 - 1 KB: (2^31 - 1) * 2^10 = the double of 2147483647 with the exponent raised by 10.
    toMbfDoubleWide(wide, int64_t{2147483647} * 1024);
    EXPECT_EQ(hex(wide, 8), "00 00 00 FE FF FF 7F A9");
    // The lowest value is -2^31, times 2^10 is -2^41: exponent 81h + 41 = AAh, no fraction, sign
    // bit set.
    toMbfDoubleWide(wide, int64_t{-2147483647 - 1} * 1024);
    EXPECT_EQ(hex(wide, 8), "00 00 00 00 00 00 80 AA");
}

// Byte counts made through doubles, one or two at a time, are the products formed in 64 bits.
TEST(Mbf, ScaledDoublesAreTheWideProducts) {
    std::vector<int32_t> values = {0, 1, -1, 1023, 1024, 2097151, 2097152, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    // Takes each power of two with its two neighbours, in both signs. The loop stops at 2^30
    // because 2^31 does not fit an int32_t.
    for (int bit = 0; bit < 31; ++bit) {
        const int32_t power = int32_t{1} << bit;
        for (const int32_t value : {power - 1, power, power + 1}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int32_t value = values[i];
        // Picks a partner from another place in the list. With 196 entries i * 7 + 3 never lands
        // on i again, because the difference 6 * i + 3 is odd and 196 is even.
        const int32_t other = values[(i * 7 + 3) % values.size()];
        uint8_t wide[8];
        uint8_t otherWide[8];
        uint8_t scaled[8];
        uint8_t pair[2][8];
        toMbfDoubleWide(wide, int64_t{value} * 1024);
        toMbfDoubleWide(otherWide, int64_t{other} * 1024);
        toMbfDoubleScaled<10>(scaled, value);
        // The two results are compared separately, so an exchange of the pair or an influence of
        // one value on the other is found.
        toMbfDoublesScaled<10>(pair[0], value, pair[1], other);
        EXPECT_EQ(hex(scaled, 8), hex(wide, 8)) << value;
        EXPECT_EQ(hex(pair[0], 8), hex(wide, 8)) << value << " beside " << other;
        EXPECT_EQ(hex(pair[1], 8), hex(otherWide, 8)) << other << " beside " << value;
    }
    uint8_t unscaled[8];
    uint8_t wide[8];
    // A scale of 0 must leave the value as it is.
    toMbfDoubleScaled<0>(unscaled, -1000);
    toMbfDoubleWide(wide, -1000);
    EXPECT_EQ(hex(unscaled, 8), hex(wide, 8));
}

// Every value the conversions store comes back as the same number.
TEST(Mbf, WholeNumbersComeBack) {
    for (const int32_t value : {0, 1, -1, 2, 100, 1000, -1000, 65535, 16777216, 99999999, 2147483647, INT32_MIN}) {
        uint8_t single[4];
        uint8_t wide[8];
        toMbfSingle(single, value);
        toMbfDouble(wide, value);
        EXPECT_EQ(mbfDoubleValue(wide), static_cast<double>(value)) << value;
        // The single keeps 24 bits, cut toward zero: 99,999,999 is stored as 99,999,992.
        const double expected = value == 99999999 ? 99999992.0 : value == 2147483647 ? 2147483520.0 : value;
        EXPECT_EQ(mbfSingleValue(single), expected) << value;
        EXPECT_TRUE(mbfWellFormed(single, 4) && mbfWellFormed(wide, 8)) << value;
    }
    const uint8_t half[4] = {0x00, 0x00, 0x00, 0x80};  // 2^-1
    const uint8_t zeroWithFraction[4] = {0x01, 0x00, 0x00, 0x00};
    const uint8_t negativeZero[4] = {0x00, 0x00, 0x80, 0x00};
    EXPECT_EQ(mbfSingleValue(half), 0.5);
    // An exponent byte of zero means the number zero, whatever the other bytes hold. Well formed
    // is stricter and accepts zero only with all bytes zero.
    EXPECT_EQ(mbfSingleValue(zeroWithFraction), 0.0);
    EXPECT_FALSE(mbfWellFormed(zeroWithFraction, 4));
    EXPECT_FALSE(mbfWellFormed(negativeZero, 4));
}

// Whole or not and the sign, read from the bits: the fraction bits below the point decide.
TEST(Mbf, WholeAndNegativeFromTheBits) {
    // A single has 23 fraction bits. At 2^22 (exponent 97h) the lowest is worth a half, so setting
    // it makes the number not whole; at 2^23 (98h) the same bit is worth 1. Zero with the sign bit
    // set does not count as negative.
    struct Case {
        const char* name;
        uint8_t bytes[4];
        bool whole;
        bool negative;
    } cases[] = {
        {"zero", {0x00, 0x00, 0x00, 0x00}, true, false},
        {"sign bit on zero", {0x00, 0x00, 0x80, 0x00}, true, false},
        {"-1", {0x00, 0x00, 0x80, 0x81}, true, true},
        {"0.5", {0x00, 0x00, 0x00, 0x80}, false, false},
        {"1.5", {0x00, 0x00, 0x40, 0x81}, false, false},
        {"-1.5", {0x00, 0x00, 0xC0, 0x81}, false, true},
        {"2^22 + 0.5", {0x01, 0x00, 0x00, 0x97}, false, false},
        {"2^23 + 1", {0x01, 0x00, 0x00, 0x98}, true, false},
        {"2^40", {0x00, 0x00, 0x00, 0xA9}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mbfIsWhole(c.bytes, 4), c.whole) << c.name;
        EXPECT_EQ(mbfIsNegative(c.bytes, 4), c.negative) << c.name;
    }
    // The same step for the double, which has 55 fraction bits: only the exponent changes between
    // the two checks, and with it the worth of the lowest bit.
    uint8_t wide[8] = {0x01, 0, 0, 0, 0, 0, 0, 0xB7};  // 2^54 + 0.5: the double's last bit is a half
    EXPECT_FALSE(mbfIsWhole(wide, 8));
    wide[7] = 0xB8;  // 2^55 + 1
    EXPECT_TRUE(mbfIsWhole(wide, 8));
}

}  // namespace
