#include "platform/host/cp437.h"

namespace host {

int cp437FromUnicode(char32_t c) {
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (kCp437Unicode[byte] == c) return byte;
    return -1;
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
    if (c > 0x2500 && c < 0x2580) return '+';
    if (c >= 0x2580 && c < 0x25A1) return '#';
    return '?';
}

}  // namespace host
