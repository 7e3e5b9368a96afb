/*
 * Builds counted strings from C text or from a record's possibly overlong texts.
 */
#include "users/counted_text.h"

#include <cstring>

void makeCounted(CountedString* dest, const char* text, uint8_t maxLength) {
    // Stops at maxLength, so a longer text needs no terminator.
    const size_t length = strnlen(text, maxLength);
    dest[0] = static_cast<uint8_t>(length);
    std::memcpy(dest + 1, text, length);
}

void boundedText(CountedString* dest, const uint8_t* record, uint16_t recordLength, uint16_t offset, uint16_t room) {
    if (offset < recordLength && record[offset] >= kLengthUnusable) {
        // dest's characters stay unset here.
        dest[0] = record[offset];
        return;
    }
    const uint16_t length = textLength(record, recordLength, offset, room);
    // Fits: textLength starts from one byte and only shrinks it.
    dest[0] = static_cast<uint8_t>(length);
    std::memcpy(dest + 1, record + offset + 1, length);
}
