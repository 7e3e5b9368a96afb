#include "encode/fields.h"

#include <bit>
#include <cstring>

#include "encode/ascii_case.h"
#include "encode/mbf_value.h"

namespace {

constexpr uint8_t kSpace = 0x20;
using mbf::kExponentBias;
using mbf::kSignBit;

// Writes an MBF real of byteCount bytes (4 or 8) for a magnitude below 2^63.
void toMbf(uint8_t* dest, int byteCount, bool negative, uint64_t magnitude) {
    uint64_t bits = 0;
    if (magnitude != 0) {
        const int fractionBits = byteCount * 8 - 9;
        const int top = 63 - std::countl_zero(magnitude);
        uint64_t fraction = magnitude - (uint64_t{1} << top);
        if (top > fractionBits)
            fraction >>= (top - fractionBits);  // truncated toward zero, never rounded
        else
            fraction <<= (fractionBits - top);
        bits = fraction | uint64_t{static_cast<uint8_t>(top + kExponentBias)} << (8 * (byteCount - 1));
        if (negative) bits |= uint64_t{kSignBit} << (8 * (byteCount - 2));
    }
    for (int i = 0; i < byteCount; ++i) dest[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

void copyTextToField(uint8_t* dest, const uint8_t* chars, size_t length, size_t width) {
    if (length > width) length = width;
    // Eight characters at a time.
    // A text of eight or more ends with the eight characters before its end, which may take some
    // a second time: they are read from chars, so that changes nothing.
    constexpr size_t kWord = sizeof(uint64_t);
    const auto upperWord = [&](size_t at) {
        uint64_t word = 0;
        std::memcpy(&word, chars + at, kWord);
        word = asciiUpperWord(word);
        std::memcpy(dest + at, &word, kWord);
    };
    if (length >= kWord) {
        for (size_t i = 0; i + kWord <= length; i += kWord) upperWord(i);
        if (length % kWord != 0) upperWord(length - kWord);
    } else {
        for (size_t i = 0; i < length; ++i) dest[i] = asciiUpper(chars[i]);
    }
    std::memset(dest + length, kSpace, width - length);
}

void copyToField(uint8_t* dest, const CountedString* src, int16_t width) {
    if (width < 1) return;
    const size_t length = src[0] >= kLengthUnusable ? 0 : src[0];
    copyTextToField(dest, src + 1, length, static_cast<size_t>(width));
}

void toMbfSingle(uint8_t* dest, int32_t value) { toMbf(dest, 4, value < 0, magnitudeOf(value)); }

void toMbfDouble(uint8_t* dest, int32_t value) { toMbf(dest, 8, value < 0, magnitudeOf(value)); }

void toMbfDoubleWide(uint8_t* dest, int64_t value) { toMbf(dest, 8, value < 0, magnitudeOf(value)); }
