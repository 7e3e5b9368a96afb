// Fixed-width text fields, counted strings and Microsoft Binary Format reals (made from whole
// numbers and read back).
#pragma once
#include <cstdint>

// Byte 0 holds the length L, bytes 1..L the characters; no terminator.
using CountedString = uint8_t;
// A length byte with its top bit set counts as empty: copyToField leaves the field blank.
inline constexpr uint8_t kLengthUnusable = 0x80;

// Stores src left-aligned in width bytes of dest, space-filled, a..z upper-cased.
void copyToField(uint8_t* dest, const CountedString* src, int16_t width);
// The 4-byte MBF real of value at dest (truncated toward zero beyond 24 bits).
void toMbfSingle(uint8_t* dest, int32_t value);
// The 8-byte MBF real of value at dest (exact).
void toMbfDouble(uint8_t* dest, int32_t value);
// The 8-byte MBF real of a 64-bit whole number (exact up to 2^56).
void toMbfDoubleWide(uint8_t* dest, int64_t value);

// The value of the 4-byte real at p.
double mbfSingleValue(const uint8_t* p);
// The value of the 8-byte real at p.
double mbfDoubleValue(const uint8_t* p);
// A real of size bytes (4 or 8) is well formed unless its exponent says zero while other
// bytes are set: the format has one zero, four or eight zero bytes.
bool mbfWellFormed(const uint8_t* p, int size);
// Whether the size-byte real holds a whole number (zero included), read from its bits alone.
bool mbfIsWhole(const uint8_t* p, int size);
// Whether its sign bit is set on a value that is not zero.
bool mbfIsNegative(const uint8_t* p, int size);
