// Microsoft Binary Format reals back to numbers, beside their making in encode/fields.cpp, and the
// format both sides share: the last byte the exponent (0 for zero), the byte before it the sign
// bit and the fraction's top 7 bits, the bytes below that the rest of the fraction.
#pragma once
#include <cstdint>

namespace mbf {
inline constexpr uint8_t kSignBit = 0x80;
inline constexpr uint8_t kTopFractionBits = 0x7F;
inline constexpr int kExponentBias = 129;
}  // namespace mbf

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
