#include "users/map_user.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "encode/calendar.h"
#include "users/counted_text.h"
#include "users/profiles.h"
#include "users/record_bytes.h"
#include "users/source_record.h"
#include "users/target_record.h"
#include "users/user_fields.h"

namespace {

using textpiece::Piece;

constexpr char kCitySeparator[] = ", ";
constexpr uint16_t kSeparatorLength = 2;

// Source buffers are at least kFullRecord bytes and zero behind the record, so every number
// outside a short record reads as 0.
int32_t signedDword(const uint8_t* source, uint16_t offset) { return static_cast<int32_t>(readDword(source, offset)); }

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

// The texts are made in pieces of 16 lanes: the masks for every piece start the table's text
// fields have.
constexpr bool madeInPieces(const UserField& f) {
    return f.conversion == Conversion::Text || f.conversion == Conversion::ComposedCity;
}
constexpr uint32_t kPieceStartSet = [] {
    uint32_t set = 1;
    for (const UserField& f : kMappedFields)
        if (madeInPieces(f)) set |= 1u << textpiece::secondPieceStart(f.width);
    return set;
}();
constexpr auto kPieceStarts = [] {
    std::array<size_t, std::popcount(kPieceStartSet)> starts{};
    size_t count = 0;
    for (size_t start = 0; start <= textpiece::kLanes; ++start)
        if ((kPieceStartSet >> start & 1) != 0) starts[count++] = start;
    return starts;
}();
using Masks = textpiece::LaneMasks<kPieceStarts>;

// A text's length cut where the record ends (for a record shorter than a full one).
size_t cutAtRecordEnd(size_t length, uint16_t offset, uint16_t recordLength) {
    const size_t room = recordLength > offset + 1 ? size_t{recordLength} - offset - 1 : 0;
    return std::min(length, room);
}

// Blank: the name's first byte other than a space is a zero byte, or there is none.
bool nameIsBlank(const uint8_t* target) {
    // Nearly every name begins with a character, which decides it at once.
    const uint8_t first = target[tgt::kUserName];
    if (first != ' ') return first == 0;
    for (int16_t i = 1; i < tgt::kUserNameWidth; ++i) {
        const uint8_t c = target[tgt::kUserName + i];
        if (c == 0) return true;
        if (c != ' ') return false;
    }
    return true;
}

// The city's field: the city, the separator and the state side by side in the lanes.
constexpr auto kCityWidth = static_cast<size_t>(tgt::kCityWidth);
constexpr size_t kCitySecond = textpiece::secondPieceStart(kCityWidth);

// The separator of a city n characters long: lanes n and n + 1 of both pieces of the field.
struct alignas(textpiece::kLanes) SeparatorRow {
    uint8_t lanes[2][textpiece::kLanes];
};
constexpr auto kSeparatorRows = [] {
    std::array<SeparatorRow, kCityWidth + 1> rows{};
    for (size_t n = 0; n < rows.size(); ++n)
        for (size_t piece = 0; piece < 2; ++piece)
            for (size_t lane = 0; lane < textpiece::kLanes; ++lane) {
                const size_t at = lane + (piece == 0 ? 0 : kCitySecond);
                rows[n].lanes[piece][lane] = at == n ? kCitySeparator[0] : at == n + 1 ? kCitySeparator[1] : 0;
            }
    return rows;
}();

// The city field of a full record as composeCity and copyToField make it, with no composed
// text on the way: the city, its separator and the state moved behind it are put side by side.
void putComposedCity(uint8_t* field, const uint8_t* source) {
    using textpiece::load;
    using textpiece::zeroLanes;
    static_assert(kCitySecond != 0 && kCityWidth < src::kCityRoom && src::kState + 1 + kCityWidth <= src::kFullRecord);
    const uint8_t* city = source + src::kCity + 1;
    const Piece city0 = load(city);
    const Piece city1 = load(city + kCitySecond);
    // The lanes before the first zero byte, or all of the field's: of the city's room only those
    // matter, as a city that fills them leaves the state no room.
    const uint32_t cityZeros = zeroLanes(city0) | zeroLanes(city1) << kCitySecond;
    const uint32_t cityLength =
        std::min(static_cast<uint32_t>(std::countr_zero(cityZeros | 1u << kCityWidth)), uint32_t{source[src::kCity]});
    const uint32_t head = cityLength + kSeparatorLength;
    // The state read from head bytes before it: its first character falls in lane head. The text
    // ends at the first zero byte from there, or where the state's length byte says, or at the
    // field's end.
    const uint8_t* movedState = source + src::kState + 1 - head;
    const Piece state0 = load(movedState);
    const Piece state1 = load(movedState + kCitySecond);
    const uint32_t stateZeros = (zeroLanes(state0) | zeroLanes(state1) << kCitySecond) >> head << head;
    const auto zeroEnd = static_cast<uint32_t>(std::countr_zero(stateZeros | 1u << kCityWidth));
    uint32_t length = std::min(zeroEnd, head + source[src::kState]);
    // Both parts empty leave the field blank (made without a branch).
    length &= ~0u + (length == kSeparatorLength);
    const Masks::Row& inCity = Masks::row(cityLength);
    const Masks::Row& inHead = Masks::row(head);
    const Masks::Row& inText = Masks::row(length);
    const SeparatorRow& separator = kSeparatorRows[cityLength];
    const auto put = [&]<size_t From>(Piece cityPart, Piece statePart, const uint8_t* separatorLanes) {
        const Piece text = (cityPart & Masks::kept<From>(inCity)) | textpiece::loadAligned(separatorLanes) |
                           (statePart & ~Masks::kept<From>(inHead));
        textpiece::store(field + From,
                         (textpiece::upper(text) & Masks::kept<From>(inText)) | Masks::blank<From>(inText));
    };
    put.operator()<0>(city0, state0, separator.lanes[0]);
    put.operator()<kCitySecond>(city1, state1, separator.lanes[1]);
}

// Byte counts from kilobytes: the count times 2^10, exact where the product no longer fits
// 32 bits, never wrapped to a wrong or negative count.
constexpr int kKilobyteScale = 10;

// Two rows made at once: two byte counts side by side in the table, or two 16-bit numbers that
// follow one another in both records (one copy of four bytes). The first of a pair makes both.
constexpr bool madeTogether(const UserField& a, const UserField& b) {
    using C = Conversion;
    if (a.conversion == C::KilobytesToMbfDouble) return b.conversion == C::KilobytesToMbfDouble;
    return a.conversion == C::CopyWord && b.conversion == C::CopyWord && b.source == a.source + tgt::kWordSize &&
           b.target == a.target + tgt::kWordSize;
}
constexpr bool pairsWithNext(size_t i) {
    return i + 1 < kMappedFields.size() && madeTogether(kMappedFields[i], kMappedFields[i + 1]) &&
           (i == 0 || !pairsWithNext(i - 1));
}
constexpr bool madeWithPrevious(size_t i) { return i > 0 && pairsWithNext(i - 1); }

// A field stored in a wider piece writes the bytes behind it as well: those must lie in fields
// made after it, each of which writes its whole width.
constexpr bool spillIsWrittenAgain(size_t i, size_t span) {
    const UserField& f = kMappedFields[i];
    for (size_t at = f.target + f.width; at < f.target + span; ++at) {
        bool again = false;
        for (size_t j = i + 1; j < kMappedFields.size(); ++j) {
            const UserField& later = kMappedFields[j];
            const bool madeLater = (madeWithPrevious(j) ? j - 1 : j) > i;
            again = again || (madeLater && at >= later.target && at < size_t{later.target} + later.width);
        }
        if (!again) return false;
    }
    return true;
}
static_assert(textpiece::putFieldSpan(kMappedFields[0].width) == kMappedFields[0].width,
              "the name is stored alone when it is blank");

// The code for row I, chosen at compile time: each record runs the same straight line of
// conversions as if it were written out field by field. Every character a field takes lies
// inside a full record, so a record at least that long (as a real file's are) is made without
// the record's end in view (Full); a shorter one runs the general path, each length cut at the
// record's end. In a full record a date or a level not remembered is left to learnFields
// (missed), so that the line calls nothing.
template <size_t I, bool Full>
[[gnu::always_inline]] inline void mapField(uint8_t* target, const uint8_t* source, uint16_t recordLength,
                                            ProfileList& profiles, bool& missed) {
    constexpr UserField f = kMappedFields[I];
    uint8_t* field = target + f.target;
    if constexpr (madeWithPrevious(I)) {
        // Made with the row before.
    } else if constexpr (f.conversion == Conversion::Text) {
        // Straight from the record: a length byte of 128 or more blanks the field, as in place.
        static_assert(f.source + 1 + textpiece::putFieldSpan(f.width) <= src::kFullRecord);
        static_assert(spillIsWrittenAgain(I, textpiece::putFieldSpan(f.width)));
        const uint8_t lengthByte = source[f.source];
        const uint8_t* chars = source + f.source + 1;
        if constexpr (Full) {
            textpiece::putField<f.width, Masks>(field, chars, Masks::rowForLength(lengthByte));
        } else {
            const size_t taken = cutAtRecordEnd(Masks::taken(lengthByte), f.source, recordLength);
            textpiece::putField<f.width, Masks>(field, chars, Masks::row(taken));
        }
    } else if constexpr (f.conversion == Conversion::ComposedCity) {
        static_assert(f.width == kCityWidth);
        if constexpr (Full) {
            putComposedCity(field, source);
        } else {
            // The general path: the composed text made and copied.
            CountedString city[kCountedCapacity];
            composeCity(city, source, recordLength);
            copyTextToField(field, city + 1, city[0] == kSeparatorLength ? 0 : city[0], f.width);
        }
    } else if constexpr (f.conversion == Conversion::DayToDate) {
        // Six digits, which upper-casing leaves as they are: copyToField would copy them.
        static_assert(f.width == kDayTextLength);
        const DayNumber day = readWord(source, f.source);
        if constexpr (Full) {
            // All eight bytes of the text's number where the two behind the field are made later.
            constexpr size_t kStored = spillIsWrittenAgain(I, sizeof(uint64_t)) ? sizeof(uint64_t) : kDayTextLength;
            uint64_t text = 0;
            if (rememberedDayText(day, text)) [[likely]]
                putLowBytes<kStored>(field, text);
            else
                missed = true;
        } else {
            putLowBytes<kDayTextLength>(field, dayTextBytes(day));
        }
    } else if constexpr (f.conversion == Conversion::SecondsToTime) {
        // HH:MM of HH:MM:SS, digits and a colon, copied as copyToField would.
        static_assert(f.width == calendar_detail::kClockLength);
        std::memcpy(field, clockText(signedDword(source, f.source)), f.width);
    } else if constexpr (f.conversion == Conversion::ProfileLevel) {
        static_assert(f.source + 1 + textpiece::kLanes <= src::kFullRecord);
        const uint8_t* name = source + f.source + 1;
        if constexpr (Full) {
            const textpiece::Piece key =
                profiles_detail::keyInRecord(name, profiles_detail::keyRowForLength(source[f.source]));
            if (!profiles_detail::rememberedLevel(profiles, key, *field)) [[unlikely]]
                missed = true;
        } else {
            const size_t length = cutAtRecordEnd(source[f.source], f.source, recordLength);
            *field = levelForProfileInRecord(profiles, name, static_cast<uint16_t>(length));
        }
    } else if constexpr (f.conversion == Conversion::CopyByte) {
        *field = source[f.source];
    } else if constexpr (f.conversion == Conversion::CopyWord) {
        // Both least significant byte first: the bytes as they are.
        std::memcpy(field, source + f.source, pairsWithNext(I) ? 2 * tgt::kWordSize : tgt::kWordSize);
    } else if constexpr (f.conversion == Conversion::KilobytesToMbfDouble) {
        if constexpr (pairsWithNext(I)) {
            constexpr UserField next = kMappedFields[I + 1];
            toMbfDoublesScaled<kKilobyteScale>(field, signedDword(source, f.source), target + next.target,
                                               signedDword(source, next.source));
        } else {
            toMbfDoubleScaled<kKilobyteScale>(field, signedDword(source, f.source));
        }
    } else {
        static_assert(!converts(f), "a conversion without its code");
    }
}

// The dates and the level of a full record whose line missed one: made by the general path,
// which learns what was not remembered and stores each at its width alone. A full record cuts
// no text, so the path is given the full record's length.
template <size_t... I>
[[gnu::noinline]] bool learnFields(uint8_t* target, const uint8_t* source, ProfileList& profiles,
                                   std::index_sequence<I...>) {
    bool missed = false;  // the general path misses nothing
    const auto learn = [&]<size_t J>() {
        constexpr Conversion kConversion = kMappedFields[J].conversion;
        if constexpr (kConversion == Conversion::DayToDate || kConversion == Conversion::ProfileLevel)
            mapField<J, false>(target, source, src::kFullRecord, profiles, missed);
    };
    (learn.template operator()<I>(), ...);
    return true;
}

constexpr auto kAllFields = std::make_index_sequence<kMappedFields.size()>{};
constexpr auto kRestOfTheFields = std::make_index_sequence<kMappedFields.size() - 1>{};

template <bool Full, size_t... I>
[[gnu::always_inline]] inline bool mapRecord(uint8_t* target, const uint8_t* source, uint16_t recordLength,
                                             ProfileList& profiles, std::index_sequence<I...>) {
    bool missed = false;
    mapField<0, Full>(target, source, recordLength, profiles, missed);
    if (nameIsBlank(target)) return false;
    (mapField<I + 1, Full>(target, source, recordLength, profiles, missed), ...);
    if (missed) [[unlikely]]
        return learnFields(target, source, profiles, kAllFields);
    return true;
}

// The general path, for records shorter than a full one.
[[gnu::noinline]] bool mapShortRecord(uint8_t* target, const uint8_t* source, uint16_t recordLength,
                                      ProfileList& profiles) {
    return mapRecord<false>(target, source, recordLength, profiles, kRestOfTheFields);
}

}  // namespace

void composeCity(CountedString* dest, const uint8_t* source, uint16_t recordLength) {
    // The city has 30 characters of room before the state; both parts stop at the record end
    // and at their first zero byte. Only the field's width can be kept, and a counted length
    // of 128 or more would blank it: of the state, only what fits behind the city and the
    // separator is looked at.
    constexpr auto kWidth = static_cast<uint16_t>(tgt::kCityWidth);
    const uint8_t* city = source + src::kCity + 1;
    const uint16_t cityRoom = textLength(source, recordLength, src::kCity, src::kCityRoom);
    uint16_t length = 0;
    while (length < cityRoom && city[length] != 0) {
        dest[1 + length] = city[length];
        ++length;
    }
    dest[1 + length++] = kCitySeparator[0];
    dest[1 + length++] = kCitySeparator[1];
    const uint8_t* state = source + src::kState + 1;
    const uint16_t stateRoom = std::min(textLength(source, recordLength, src::kState, kAnyLength),
                                        static_cast<uint16_t>(length < kWidth ? kWidth - length : 0));
    for (uint16_t i = 0; i < stateRoom && state[i] != 0; ++i) dest[1 + length++] = state[i];
    dest[0] = static_cast<uint8_t>(std::min(length, kWidth));
}

bool mapUser(uint8_t* target, const uint8_t* source, uint16_t recordLength, ProfileList& profiles) {
    if (recordLength < src::kFullRecord) return mapShortRecord(target, source, recordLength, profiles);
    return mapRecord<true>(target, source, recordLength, profiles, kRestOfTheFields);
}
