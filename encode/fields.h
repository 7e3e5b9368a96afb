// Fixed-width text fields, counted strings and Microsoft Binary Format reals (encode/mbf_value.h
// reads them back).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encode/ascii_case.h"

// Byte 0 holds the length L, bytes 1..L the characters; no terminator.
using CountedString = uint8_t;
// A length byte with its top bit set counts as empty: copyToField leaves the field blank.
inline constexpr uint8_t kLengthUnusable = 0x80;

// Stores src left-aligned in width bytes of dest, space-filled, a..z upper-cased.
void copyToField(uint8_t* dest, const CountedString* src, int16_t width);
// The same for length characters at chars, a length already bounded by the caller (no length
// byte to test): the first min(length, width) of them upper-cased, then spaces.
void copyTextToField(uint8_t* dest, const uint8_t* chars, size_t length, size_t width);

// The same for a field of Width, in whole words of eight bytes: chars must be readable for
// Width rounded up to eight bytes, whatever length is; the bytes past length become spaces.
// Inline: it runs for every text field of every record, with the width known where it is called.
template <uint16_t Width>
[[gnu::always_inline]] inline void copyWordsToField(uint8_t* dest, const uint8_t* chars, size_t length) {
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kWords = (Width + kWord - 1) / kWord;
    static_assert(std::endian::native == std::endian::little, "the first characters are a word's low bytes");
    constexpr uint64_t kSpaces = 0x2020202020202020;
    if (length > Width) length = Width;
    uint8_t made[kWords * kWord];
    for (size_t w = 0; w < kWords; ++w) {
        const size_t at = w * kWord;
        uint64_t word = 0;
        std::memcpy(&word, chars + at, kWord);
        const uint64_t keep = length >= at + kWord ? ~uint64_t{0}
                              : length <= at       ? 0
                                                   : (uint64_t{1} << (8 * (length - at))) - 1;
        word = asciiUpperWord((word & keep) | (kSpaces & ~keep));
        std::memcpy(made + at, &word, kWord);
    }
    std::memcpy(dest, made, Width);
}
// The 4-byte MBF real of value at dest (truncated toward zero beyond 24 bits).
void toMbfSingle(uint8_t* dest, int32_t value);
// The 8-byte MBF real of value at dest (exact).
void toMbfDouble(uint8_t* dest, int32_t value);
// The 8-byte MBF real of a 64-bit whole number (exact up to 2^56).
void toMbfDoubleWide(uint8_t* dest, int64_t value);
