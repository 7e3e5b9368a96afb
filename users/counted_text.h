// Building and bounding counted strings from the texts the converter holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "encode/fields.h"

// Room for any counted string: a length byte and up to 255 characters.
inline constexpr size_t kCountedCapacity = 256;
inline constexpr uint16_t kAnyLength = 255;

// dest := the first min(strlen(text), maxLength) characters of text as a counted string.
void makeCounted(CountedString* dest, const char* text, uint8_t maxLength);

// How many characters of the counted text at offset can be taken: its length byte, cut so that
// no character lies beyond the record or beyond room characters. 0 when the length byte itself
// lies outside the record.
inline uint16_t textLength(const uint8_t* record, uint16_t recordLength, uint16_t offset, uint16_t room) {
    if (offset >= recordLength) return 0;
    uint16_t length = record[offset];
    const auto inRecord = static_cast<uint16_t>(recordLength - offset - 1);
    if (length > inRecord) length = inRecord;
    if (length > room) length = room;
    return length;
}

// The counted text at offset copied to dest (kCountedCapacity bytes) with the length of
// textLength. A length byte of 128 or more is kept as it is, so copyToField leaves the field
// blank for it just as for the text in place.
void boundedText(CountedString* dest, const uint8_t* record, uint16_t recordLength, uint16_t offset, uint16_t room);
