#include "users/map_user.h"

#include <cstring>

#include "encode/calendar.h"
#include "users/counted_text.h"
#include "users/profiles.h"
#include "users/record_bytes.h"
#include "users/source_record.h"
#include "users/target_record.h"

namespace {

constexpr char kCitySeparator[] = ", ";
constexpr uint16_t kSeparatorLength = 2;
constexpr uint8_t kEmptyText[] = {0};

// Source buffers are at least kFullRecord bytes and zero behind the record, so every number
// outside a short record reads as 0.
int32_t signedDword(const uint8_t* source, uint16_t offset) {
    return static_cast<int32_t>(readDword(source, offset));
}

// Characters of a counted text up to its (bounded) length or its first zero byte.
uint16_t takeUntilZero(uint8_t* dest, const uint8_t* source, uint16_t recordLength, uint16_t offset,
                       uint16_t room) {
    const uint16_t length = textLength(source, recordLength, offset, room);
    uint16_t taken = 0;
    while (taken < length && source[offset + 1 + taken] != 0) {
        dest[taken] = source[offset + 1 + taken];
        ++taken;
    }
    return taken;
}

void copyText(uint8_t* target, uint16_t targetOffset, int16_t width, const uint8_t* source,
              uint16_t recordLength, uint16_t sourceOffset) {
    CountedString text[kCountedCapacity];
    boundedText(text, source, recordLength, sourceOffset, kAnyLength);
    copyToField(target + targetOffset, text, width);
}

bool nameIsBlank(const uint8_t* target) {
    for (int16_t i = 0; i < tgt::kUserNameWidth; ++i) {
        const uint8_t c = target[tgt::kUserName + i];
        if (c == 0) return true;
        if (c != ' ') return false;
    }
    return true;
}

// Byte counts from kilobytes, formed in 64 bits: a product beyond 32 bits would wrap to a
// wrong or negative count, while the MBF double holds the exact value.
void putByteCount(uint8_t* target, uint16_t offset, int32_t kilobytes) {
    toMbfDoubleWide(target + offset, int64_t{kilobytes} * 1024);
}

}  // namespace

void composeCity(CountedString* dest, const uint8_t* source, uint16_t recordLength) {
    // The city has 30 characters of room before the state; both parts stop at the record end.
    uint8_t joined[src::kCityRoom + kSeparatorLength + kAnyLength];
    uint16_t length = takeUntilZero(joined, source, recordLength, src::kCity, src::kCityRoom);
    std::memcpy(joined + length, kCitySeparator, kSeparatorLength);
    length = static_cast<uint16_t>(length + kSeparatorLength);
    length = static_cast<uint16_t>(
        length + takeUntilZero(joined + length, source, recordLength, src::kState, kAnyLength));
    // Only the field's width can be kept, and a counted length of 128 or more would blank it.
    const auto width = static_cast<uint16_t>(tgt::kCityWidth);
    if (length > width) length = width;
    dest[0] = static_cast<uint8_t>(length);
    std::memcpy(dest + 1, joined, length);
}

bool mapUser(uint8_t* target, const uint8_t* source, uint16_t recordLength) {
    copyText(target, tgt::kUserName, tgt::kUserNameWidth, source, recordLength, src::kUserName);
    if (nameIsBlank(target)) return false;

    CountedString city[kCountedCapacity];
    composeCity(city, source, recordLength);
    copyToField(target + tgt::kCity, city[0] == kSeparatorLength ? kEmptyText : city, tgt::kCityWidth);

    copyText(target, tgt::kPassword, tgt::kPasswordWidth, source, recordLength, src::kPassword);
    copyText(target, tgt::kPhone1, tgt::kPhoneWidth, source, recordLength, src::kPhone1);
    copyText(target, tgt::kPhone2, tgt::kPhoneWidth, source, recordLength, src::kPhone2);

    copyToField(target + tgt::kDate1, dayNumberToText(readWord(source, src::kDate1)), tgt::kDateWidth);
    copyToField(target + tgt::kTime1, secondsToText(signedDword(source, src::kTime1)), tgt::kTimeWidth);
    copyToField(target + tgt::kDate2, dayNumberToText(readWord(source, src::kDate2)), tgt::kDateWidth);

    const uint16_t profileLength = textLength(source, recordLength, src::kProfileName, kAnyLength);
    target[tgt::kSecurityLevel] = levelForProfile(source + src::kProfileName + 1, profileLength);

    putWord(target, tgt::kNumber1, readWord(source, src::kNumber1));
    target[tgt::kByte2] = source[src::kByte2];
    putWord(target, tgt::kNumber2, readWord(source, src::kNumber2));
    putWord(target, tgt::kNumber3, readWord(source, src::kNumber3));

    putByteCount(target, tgt::kByteCount1, signedDword(source, src::kKbCount1));
    copyText(target, tgt::kText1, tgt::kTextWidth, source, recordLength, src::kText1);
    copyText(target, tgt::kText2, tgt::kTextWidth, source, recordLength, src::kText2);
    copyToField(target + tgt::kDate3, dayNumberToText(readWord(source, src::kDate3)), tgt::kDateWidth);
    putByteCount(target, tgt::kByteCount2, signedDword(source, src::kKbCount2));
    putByteCount(target, tgt::kByteCount3, signedDword(source, src::kKbCount3));
    return true;
}
