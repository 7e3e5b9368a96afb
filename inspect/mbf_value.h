// Microsoft Binary Format reals back to numbers.
#pragma once
#include <cstdint>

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
