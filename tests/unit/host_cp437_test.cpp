#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/host/cp437.h"

namespace {

// The character glibc's converter gives for one CP437 byte, decoded from its UTF-8.
char32_t iconvCharacter(iconv_t cd, uint8_t byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Null buffers put the descriptor back in its initial state, so a byte that failed before
    // cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // 0xFFFFFFFF lies outside Unicode, so a failed conversion shows up as a mismatch.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0xFFFFFFFF;
    const size_t length = sizeof out - outLeft;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    if (length == 1) return u[0];
    // The lead byte gives its low five bits and the next byte six: C3 87 becomes 3 << 6 | 7, which
    // is 0xC7.
    if (length == 2) return (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
    if (length == 3) return (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
    return 0xFFFFFFFF;
}

TEST(Cp437, MatchesGlibcForPrintableBytesAndTheUpperHalf) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F) continue;  // glibc gives DEL; the screen shows the house glyph
        EXPECT_EQ(host::kCp437Unicode[byte], iconvCharacter(cd, static_cast<uint8_t>(byte))) << std::hex << byte;
    }
    iconv_close(cd);
}

TEST(Cp437, Utf8EncodingOfOneTwoAndThreeByteCharacters) {
    std::string out;
    host::appendUtf8(out, U'A');
    host::appendUtf8(out, U'\u00C7');
    host::appendUtf8(out, U'\u2554');
    EXPECT_EQ(out, "A\xC3\x87\xE2\x95\x94");
}

TEST(Cp437, NulIsBlankAndLowGlyphsAreNotControls) {
    EXPECT_EQ(host::kCp437Unicode[0x00], U' ');
    EXPECT_EQ(host::kCp437Unicode[0x01], U'\u263A');
    EXPECT_EQ(host::kCp437Unicode[0x7F], U'\u2302');
    // 0xA0 is the first value past ASCII and the control range 0x80 to 0x9F.
    for (int byte = 1; byte < 0x20; ++byte) EXPECT_GE(host::kCp437Unicode[byte], 0xA0u) << byte;
}

TEST(Cp437, ReverseLookupCoversTheUpperHalfOnly) {
    // The round trip also proves that no two upper-half bytes share a character.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        EXPECT_EQ(host::cp437FromUnicode(host::kCp437Unicode[byte]), byte) << std::hex << byte;
    EXPECT_EQ(host::cp437FromUnicode(U'\u263A'), -1);  // smiley: would be Ctrl-A
    EXPECT_EQ(host::cp437FromUnicode(U'A'), -1);
    EXPECT_EQ(host::cp437FromUnicode(U'\u20AC'), -1);  // euro: not in the code page
}

TEST(Cp437, AsciiFallbackDrawsLinesAndBlocks) {
    EXPECT_EQ(host::cp437AsciiFallback(0xC4), '-');
    EXPECT_EQ(host::cp437AsciiFallback(0xCD), '-');
    EXPECT_EQ(host::cp437AsciiFallback(0xB3), '|');
    EXPECT_EQ(host::cp437AsciiFallback(0xBA), '|');
    EXPECT_EQ(host::cp437AsciiFallback(0xDA), '+');
    EXPECT_EQ(host::cp437AsciiFallback(0xBC), '+');
    EXPECT_EQ(host::cp437AsciiFallback(0xDB), '#');
    EXPECT_EQ(host::cp437AsciiFallback('A'), 'A');
    EXPECT_EQ(host::cp437AsciiFallback(0x00), ' ');
    EXPECT_EQ(host::cp437AsciiFallback(0x82), '?');
}

}  // namespace
