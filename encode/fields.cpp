#include "encode/fields.h"

#include <cstring>

#include "encode/ascii_case.h"

namespace {

constexpr uint8_t kSpace = 0x20;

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
