#include "platform/host/cp437.h"

namespace host {

int cp437FromUnicode(char32_t c) {
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (kCp437Unicode[byte] == c) return byte;
    return -1;
}

int cp437CellFor(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
    for (int byte = 0x01; byte <= 0xFF; ++byte)
        if (kCp437Unicode[byte] == c) return byte;
    return -1;
}

size_t utf8CharacterAt(const char* bytes, size_t length, char32_t* c) {
    if (length == 0) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    size_t size = 0;
    char32_t value = 0;
    char32_t least = 0;  // the smallest character of that length: shorter forms are not UTF-8
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (length < size) return 0;
    for (size_t i = 1; i < size; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if ((b & 0xC0) != 0x80) return 0;
        value = value << 6 | (b & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *c = value;
    return size;
}

std::string cellsOfHostText(const char* text, size_t length) {
    std::string cells;
    cells.reserve(length);
    for (size_t i = 0; i < length;) {
        char32_t c = 0;
        const size_t size = static_cast<uint8_t>(text[i]) < 0x80 ? 0 : utf8CharacterAt(text + i, length - i, &c);
        if (size == 0) {
            cells += text[i++];
            continue;
        }
        const int cell = cp437CellFor(c);
        cells += static_cast<char>(cell >= 0 ? cell : kNoCellStandIn);
        i += size;
    }
    return cells;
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
