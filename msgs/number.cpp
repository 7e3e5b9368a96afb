/*
 * Reads decimal text in two ways. countedToLong lets the value wrap at 32 bits and stays within a
 * given length, which textToLong measures for it. readNumber also notes whether a digit came and
 * whether the magnitude grew too large, which textHoldsNumber and textToShort ask.
 */
#include "msgs/number.h"

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Reading {
    bool digits = false;  // a digit came
    bool negative = false;
    uint32_t low = 0;      // the value modulo 2^32
    bool huge = false;     // the magnitude passed 2^31
    uint32_t bounded = 0;  // the magnitude while it is below 2^31
};

Reading readNumber(const char* text) {
    Reading r;
    while (isBlank(*text)) ++text;
    if (*text == '+' || *text == '-') {
        r.negative = *text == '-';
        ++text;
    }
    constexpr uint32_t kBound = 0x80000000u;
    for (; isDigit(*text); ++text) {
        r.digits = true;
        const auto digit = static_cast<uint32_t>(*text - '0');
        r.low = r.low * 10u + digit;
        if (!r.huge) {
            // Worked out in 64 bits so that it cannot wrap before the test: 214748364 followed by
            // an 8 gives 2147483648, which reaches the bound and sets huge.
            const uint64_t next = uint64_t{r.bounded} * 10u + digit;
            if (next >= kBound) {
                r.huge = true;
            } else {
                r.bounded = static_cast<uint32_t>(next);
            }
        }
    }
    return r;
}

}  // namespace

int32_t textToLong(const char* text) { return countedToLong(text, std::strlen(text)); }

int32_t countedToLong(const char* chars, size_t length) {
    // Read on message lines that hold a number: the value modulo 2^32 is all it needs.
    const char* end = chars + length;
    while (chars < end && isBlank(*chars)) ++chars;
    bool negative = false;
    if (chars < end && (*chars == '+' || *chars == '-')) {
        negative = *chars == '-';
        ++chars;
    }
    uint32_t low = 0;
    for (; chars < end && isDigit(*chars); ++chars) low = low * 10u + static_cast<uint32_t>(*chars - '0');
    // Negated while still unsigned, where wrapping is defined: "-1" becomes 0xFFFFFFFF and so -1,
    // and "4294967297" gives 1.
    return static_cast<int32_t>(negative ? 0u - low : low);
}

// Takes -32768 to 32767; "32768" returns false and leaves *value alone. Text without a digit reads
// as 0 and returns true, so only textHoldsNumber tells it from a real "0".
bool textToShort(const char* text, int16_t* value) {
    const Reading r = readNumber(text);
    if (r.huge) return false;
    const int64_t v = r.negative ? -int64_t{r.bounded} : int64_t{r.bounded};
    if (v < INT16_MIN || v > INT16_MAX) return false;
    *value = static_cast<int16_t>(v);
    return true;
}

bool textHoldsNumber(const char* text) { return readNumber(text).digits; }
