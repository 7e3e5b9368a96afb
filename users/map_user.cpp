#include "users/map_user.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "encode/ascii_case.h"
#include "encode/calendar.h"
#include "users/counted_text.h"
#include "users/profiles.h"
#include "users/record_bytes.h"
#include "users/source_record.h"
#include "users/target_record.h"
#include "users/user_fields.h"

namespace {

constexpr char kCitySeparator[] = ", ";
constexpr uint16_t kSeparatorLength = 2;
constexpr uint16_t kDayTextLength = 6;
constexpr uint16_t kClockTextLength = 8;

// Source buffers are at least kFullRecord bytes and zero behind the record, so every number
// outside a short record reads as 0.
int32_t signedDword(const uint8_t* source, uint16_t offset) { return static_cast<int32_t>(readDword(source, offset)); }

// Every source text lies far enough inside the kFullRecord bytes of the buffer for its field
// to be made in whole pieces.
template <uint16_t Source, uint16_t Width>
void putRecordText(uint8_t* field, const uint8_t* source, uint16_t length) {
    static_assert(Source + 1 + fieldReadSpan(Width) <= src::kFullRecord);
    copyWordsToField<Width>(field, source + Source + 1, length);
}

// How many of the first length bytes at text come before a zero byte; text is readable for
// kSpanRead bytes, and length is at most that.
constexpr uint16_t kSpanRead = 32;
uint16_t untilZero(const uint8_t* text, uint16_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x80 * kOnes;
    for (uint16_t at = 0; at < length; at = static_cast<uint16_t>(at + sizeof(uint64_t))) {
        uint64_t word = 0;
        std::memcpy(&word, text + at, sizeof word);
        // The lowest marked byte is the first zero byte (a mark above it may be false).
        const uint64_t zeros = (word - kOnes) & ~word & kHigh;
        if (zeros != 0) return std::min(length, static_cast<uint16_t>(at + std::countr_zero(zeros) / 8));
    }
    return length;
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
void putByteCount(uint8_t* field, int32_t kilobytes) { toMbfDoubleWide(field, int64_t{kilobytes} * 1024); }

// The rows that set a field of every converted user, the user name first.
constexpr bool converts(const UserField& f) {
    return f.conversion != Conversion::Keep && f.conversion != Conversion::CityPart;
}
constexpr auto kMappedFields = [] {
    constexpr size_t count = static_cast<size_t>(std::count_if(kUserFields.begin(), kUserFields.end(), converts));
    std::array<UserField, count> fields{};
    std::copy_if(kUserFields.begin(), kUserFields.end(), fields.begin(), converts);
    return fields;
}();

// The code for row I, chosen at compile time: each record runs the same straight line of
// conversions as if it were written out field by field.
template <size_t I>
void mapField(uint8_t* target, const uint8_t* source, uint16_t recordLength, ProfileList& profiles) {
    constexpr UserField f = kMappedFields[I];
    uint8_t* field = target + f.target;
    if constexpr (f.conversion == Conversion::Text) {
        // Straight from the record: a length byte of 128 or more blanks the field, as in place.
        const uint16_t length = f.source < recordLength && source[f.source] >= kLengthUnusable
                                    ? 0
                                    : textLength(source, recordLength, f.source, kAnyLength);
        putRecordText<f.source, f.width>(field, source, length);
    } else if constexpr (f.conversion == Conversion::ComposedCity) {
        CountedString city[kCountedCapacity];
        composeCity(city, source, recordLength);
        // Both parts empty leave the field blank. The composed text is below 128 characters.
        static_assert(1 + fieldReadSpan(f.width) <= kCountedCapacity);
        copyWordsToField<f.width>(field, city + 1, city[0] == kSeparatorLength ? 0 : city[0]);
    } else if constexpr (f.conversion == Conversion::DayToDate) {
        // Six digits, which upper-casing leaves as they are: copyToField would copy them.
        static_assert(f.width == kDayTextLength);
        std::memcpy(field, dayNumberToText(readWord(source, f.source)) + 1, f.width);
    } else if constexpr (f.conversion == Conversion::SecondsToTime) {
        // HH:MM of HH:MM:SS, digits and a colon, copied as copyToField would.
        static_assert(f.width < kClockTextLength);
        std::memcpy(field, secondsToText(signedDword(source, f.source)) + 1, f.width);
    } else if constexpr (f.conversion == Conversion::ProfileLevel) {
        static_assert(f.source + 1 + 16 <= src::kFullRecord);
        const uint16_t length = textLength(source, recordLength, f.source, kAnyLength);
        *field = levelForProfileInRecord(profiles, source + f.source + 1, length);
    } else if constexpr (f.conversion == Conversion::CopyByte) {
        *field = source[f.source];
    } else if constexpr (f.conversion == Conversion::CopyWord) {
        putWord(target, f.target, readWord(source, f.source));
    } else if constexpr (f.conversion == Conversion::KilobytesToMbfDouble) {
        putByteCount(field, signedDword(source, f.source));
    } else {
        static_assert(!converts(f), "a conversion without its code");
    }
}

template <size_t... I>
void mapFields(uint8_t* target, const uint8_t* source, uint16_t recordLength, ProfileList& profiles,
               std::index_sequence<I...>) {
    (mapField<I + 1>(target, source, recordLength, profiles), ...);
}

}  // namespace

void composeCity(CountedString* dest, const uint8_t* source, uint16_t recordLength) {
    // The city has 30 characters of room before the state; both parts stop at the record end.
    // Only the field's width can be kept, and a counted length of 128 or more would blank it:
    // of the state, only what fits behind the city and the separator is looked at.
    constexpr auto kWidth = static_cast<uint16_t>(tgt::kCityWidth);
    static_assert(src::kCityRoom <= kSpanRead && src::kState + 1 + kSpanRead <= src::kFullRecord);
    static_assert(1 + src::kCityRoom + kSeparatorLength + kSpanRead <= kCountedCapacity);
    const uint16_t city =
        untilZero(source + src::kCity + 1, textLength(source, recordLength, src::kCity, src::kCityRoom));
    std::memcpy(dest + 1, source + src::kCity + 1, kSpanRead);
    std::memcpy(dest + 1 + city, kCitySeparator, kSeparatorLength);
    auto length = static_cast<uint16_t>(city + kSeparatorLength);
    if (length < kWidth) {
        const uint16_t room =
            std::min(textLength(source, recordLength, src::kState, kAnyLength), static_cast<uint16_t>(kWidth - length));
        std::memcpy(dest + 1 + length, source + src::kState + 1, kSpanRead);
        length = static_cast<uint16_t>(length + untilZero(source + src::kState + 1, room));
    }
    dest[0] = static_cast<uint8_t>(std::min(length, kWidth));
}

bool mapUser(uint8_t* target, const uint8_t* source, uint16_t recordLength, ProfileList& profiles) {
    mapField<0>(target, source, recordLength, profiles);
    if (nameIsBlank(target)) return false;
    mapFields(target, source, recordLength, profiles, std::make_index_sequence<kMappedFields.size() - 1>{});
    return true;
}
