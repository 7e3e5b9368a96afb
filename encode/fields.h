// Fixed-width text fields, counted strings and Microsoft Binary Format reals.
#pragma once
#include <cstddef>
#include <cstdint>

// Byte 0 holds the length L, bytes 1..L the characters; no terminator.
using CountedString = uint8_t;
// A length byte with its top bit set counts as empty: copyToField leaves the field blank.
inline constexpr uint8_t kLengthUnusable = 0x80;

// Stores src left-aligned in width bytes of dest, space-filled, a..z upper-cased.
void copyToField(uint8_t* dest, const CountedString* src, int16_t width);
// The same for length characters at chars, a length already bounded by the caller (no length
// byte to test): the first min(length, width) of them upper-cased, then spaces.
void copyTextToField(uint8_t* dest, const uint8_t* chars, size_t length, size_t width);
// The 4-byte MBF real of value at dest (truncated toward zero beyond 24 bits).
void toMbfSingle(uint8_t* dest, int32_t value);
// The 8-byte MBF real of value at dest (exact).
void toMbfDouble(uint8_t* dest, int32_t value);
// The 8-byte MBF real of a 64-bit whole number (exact up to 2^56).
void toMbfDoubleWide(uint8_t* dest, int64_t value);
