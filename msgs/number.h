// Decimal numbers in export lines and parameters, read the way the C library's atol reads them.
#pragma once
#include <cstdint>

// Leading blanks skipped, an optional sign, digits up to the first other character; the low
// 32 bits of the value, 0 when no digit comes.
int32_t textToLong(const char* text);
// The same reading, but false when the value does not fit in 16 signed bits.
bool textToShort(const char* text, int16_t* value);
// True when the same reading finds a digit (after the blanks and the sign).
bool textHoldsNumber(const char* text);
