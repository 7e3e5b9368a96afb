// ASCII letter case as DOS folds it: a..z and A..Z change, every other byte stays as it is
// (code page 437's accented letters included).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kAsciiCaseDistance = 'a' - 'A';

constexpr uint8_t asciiUpper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - kAsciiCaseDistance) : c;
}
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - kAsciiCaseDistance) : c; }

// Eight characters at once, as asciiUpper does each of them.
constexpr uint64_t asciiUpperWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x80 * kOnes;
    const uint64_t low7 = word & ~kHigh;
    const uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
    const uint64_t beyondZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const uint64_t lower = atLeastA & ~beyondZ & ~word & kHigh;
    static_assert((0x80 >> 2) == kAsciiCaseDistance);
    return word - (lower >> 2);
}

inline std::string asciiUpper(std::string text) {
    for (char& c : text) c = asciiUpper(c);
    return text;
}

// The first length characters of a and b are equal but for the case of their letters.
template <typename Char>
constexpr bool equalsIgnoringCase(const Char* a, const Char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && equalsIgnoringCase(a.data(), b.data(), a.size());
}
