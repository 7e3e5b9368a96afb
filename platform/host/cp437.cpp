/*
 * Converts between code page 437 bytes, Unicode characters and UTF-8. The way back from Unicode is
 * a linear search of kCp437Unicode, which gives -1 when no byte matches. The decoder returns 0 for
 * malformed or cut-off input and sets its result only on success; the encoder does not check its
 * character.
 */
#include "platform/host/cp437.h"

#include "platform/keyboard.h"

namespace host {

int cp437FromUnicode(char32_t c) {
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (kCp437Unicode[byte] == c) return byte;
    return -1;
}

int cp437CellFor(char32_t c) {
    // Printable ASCII stands for itself; the search then includes the bytes below 0x20 but never
    // answers 0.
    if (plat::isPrintableAscii(c)) return static_cast<int>(c);
    for (int byte = 0x01; byte <= 0xFF; ++byte)
        if (kCp437Unicode[byte] == c) return byte;
    return -1;
}

size_t utf8LengthOf(uint8_t lead) {
    // C0 and C1 could only start overlong forms, and leads above F4 would exceed 10FFFF. ASCII
    // gives 0 too, so callers must handle it themselves.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

size_t utf8CharacterAt(const char* bytes, size_t length, char32_t* c) {
    if (length == 0) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    const size_t size = utf8LengthOf(lead);
    // The lead byte's own bits, and the smallest character of that length (shorter forms are
    // not UTF-8).
    constexpr uint8_t kLeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (size == 0 || length < size) return 0;
    char32_t value = lead & kLeadBits[size];
    const char32_t least = kLeast[size];
    for (size_t i = 1; i < size; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if ((b & 0xC0) != 0x80) return 0;
        // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        value = value << 6 | (b & 0x3F);
    }
    // E0 80 80 has valid bit patterns but gives 0, below the least 0x800; ED A0 80 gives the
    // surrogate D800.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *c = value;
    return size;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char cp437AsciiFallback(uint8_t byte) {
    const char32_t c = kCp437Unicode[byte];
    if (c < 0x7F) return static_cast<char>(c);
    if (c == 0x2500 || c == 0x2550) return '-';
    if (c == 0x2502 || c == 0x2551) return '|';
    // Straight lines were answered above, so corners, tees and crossings remain here.
    if (c > 0x2500 && c < 0x2580) return '+';
    if (c >= 0x2580 && c < 0x25A1) return '#';
    return '?';
}

}  // namespace host
