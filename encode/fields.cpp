#include "encode/fields.h"

#include <bit>
#include <cstring>

#include "encode/ascii_case.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kSignBit = 0x80;
constexpr int kExponentBias = 129;

// Writes an MBF real of byteCount bytes (4 or 8) for a magnitude below 2^63.
void toMbf(uint8_t* dest, int byteCount, bool negative, uint64_t magnitude) {
    std::memset(dest, 0, static_cast<size_t>(byteCount));
    if (magnitude == 0) return;
    const int fractionBits = byteCount * 8 - 9;
    const int top = 63 - std::countl_zero(magnitude);
    uint64_t fraction = magnitude - (uint64_t{1} << top);
    if (top > fractionBits)
        fraction >>= (top - fractionBits);  // truncated toward zero, never rounded
    else
        fraction <<= (fractionBits - top);
    for (int i = 0; i < byteCount - 1; ++i) dest[i] = static_cast<uint8_t>(fraction >> (8 * i));
    if (negative) dest[byteCount - 2] = static_cast<uint8_t>(dest[byteCount - 2] | kSignBit);
    dest[byteCount - 1] = static_cast<uint8_t>(top + kExponentBias);
}

uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

void copyToField(uint8_t* dest, const CountedString* src, int16_t width) {
    if (width < 1) return;
    const size_t fieldWidth = static_cast<size_t>(width);
    size_t length = src[0];
    if (length >= kLengthUnusable) length = 0;
    if (length > fieldWidth) length = fieldWidth;
    // One pass copies and upper-cases the text; the padding spaces need no case change.
    for (size_t i = 0; i < length; ++i) dest[i] = asciiUpper(src[1 + i]);
    std::memset(dest + length, kSpace, fieldWidth - length);
}

void toMbfSingle(uint8_t* dest, int32_t value) { toMbf(dest, 4, value < 0, magnitudeOf(value)); }

void toMbfDouble(uint8_t* dest, int32_t value) { toMbf(dest, 8, value < 0, magnitudeOf(value)); }

void toMbfDoubleWide(uint8_t* dest, int64_t value) { toMbf(dest, 8, value < 0, magnitudeOf(value)); }
