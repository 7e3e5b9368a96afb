// What keeps the inspector's lines readable: the listing's 79 columns, and numbers as whole
// numbers in a bounded width (never in exponent form).
#pragma once
#include <cstddef>
#include <cstdint>

#include "inspect/writer.h"

inline constexpr size_t kListingWidth = 79;

// A line kept to the listing's columns: a longer one goes on over further lines, broken at
// spaces (a word longer than a line is broken where the line ends).
void putWithin(Writer& out, const char* line);

// A stored real as text of at most kNumberTextWidth characters: a whole number in its digits,
// another with three decimals (one when large), one too small for them as "under 0.001" and
// one beyond the digits as "over 10^11" (the signs' words turned for negative values).
inline constexpr size_t kNumberTextWidth = 14;
// Its length returned; buffer holds at least kNumberTextWidth + 1 bytes.
size_t numberText(char* buffer, size_t size, double value);

// The columns value takes beyond width when written in decimal digits (0 when it fits).
size_t columnsBeyond(unsigned long long value, size_t width);
