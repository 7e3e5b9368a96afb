// Decimal numbers in export lines and parameters, read the way the C library's atol reads them.
#pragma once
#include <cstddef>
#include <cstdint>

// Leading blanks skipped, an optional sign, digits up to the first other character; the low
// 32 bits of the value, 0 when no digit comes.
int32_t textToLong(const char* text);
// The same reading of the length characters at chars, as if a zero byte followed them.
int32_t countedToLong(const char* chars, size_t length);
// The same reading, but false when the value does not fit in 16 signed bits.
bool textToShort(const char* text, int16_t* value);
// True when the same reading finds a digit (after the blanks and the sign).
bool textHoldsNumber(const char* text);

// countedToLong for a number line of every message: one to nine plain digits, the common
// case, are read here; anything else (blanks, a sign, another character, more digits) goes
// the general way.
inline int32_t lineToLong(const char* chars, size_t length) {
    if (length - 1 < 9) {
        uint32_t value = 0;
        for (size_t i = 0; i < length; ++i) {
            const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(chars[i]) - '0');
            if (digit > 9) return countedToLong(chars, length);
            value = value * 10u + digit;
        }
        return static_cast<int32_t>(value);
    }
    return countedToLong(chars, length);
}
