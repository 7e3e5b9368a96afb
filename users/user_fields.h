// The user mapping as one table: every field of the Corvane user record, the Wildcat! field it is
// made from, how, and what the first (sysop) record holds there. mapUser, setSysopDefaults, the
// log's field cuts, the inspector, tools/mkusers and the tests all walk it, so a new field is a
// new row here (and its named offsets in source_record.h and target_record.h).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "encode/field_kind.h"
#include "users/source_record.h"
#include "users/target_record.h"

// How a Wildcat! field is stored (numbers least significant byte first).
enum class SourceKind : uint8_t {
    None,         // no source field: the target keeps the first record's value
    CountedText,  // a CountedString; the offset is that of its length byte
    Byte,         // 8-bit unsigned
    Word,         // 16-bit unsigned
    DayCount,     // a DayNumber: 16-bit, days since 1 January 1900
    Seconds,      // 32-bit signed, seconds since midnight
    Kilobytes,    // 32-bit signed
};

// What mapUser does to make the target field from the source field.
enum class Conversion : uint8_t {
    Keep,                  // nothing: the first record's value stays
    Text,                  // copyToField of the counted text
    ComposedCity,          // copyToField of "CITY, STATE" (composeCity)
    CityPart,              // read only into the composed city: no target field of its own
    DayToDate,             // copyToField of dayNumberToText
    SecondsToTime,         // copyToField of the HH:MM of secondsToText
    ProfileLevel,          // levelForProfile of the counted profile name
    CopyByte,              // the byte as it is
    CopyWord,              // the 16-bit number as it is
    KilobytesToMbfDouble,  // the count times 1024, formed in 64 bits, as an MbfDouble
};

// What the first record holds: the text of a text field (a null text: the setting
// sysopPassword), the number of any other field (an MBF real of it, or its bytes least
// significant first over the field's width).
struct FirstValue {
    const char* text = nullptr;
    int32_t number = 0;
};
inline constexpr FirstValue kSysopPasswordSetting = {};

struct UserField {
    const char* name;  // the target field's name (the inspector's JSON key); nullptr for a source-only row
    uint16_t target;   // target offset
    uint16_t width;    // target width in bytes
    FieldKind kind;    // target encoding
    Conversion conversion;
    const char* sourceName;  // the source field's name (its JSON key); nullptr when no source field feeds it
    uint16_t source;         // source offset
    SourceKind sourceKind;
    FirstValue first;
};

// In target order; the user name comes first, since a blank one stops the mapping there.
inline constexpr auto kUserFields = [] {
    using C = Conversion;
    using K = FieldKind;
    using S = SourceKind;
    // clang-format off
    return std::to_array<UserField>({
      // name             target offset        width                 kind           conversion               source name    source offset      source kind     first record
        {"userName",      tgt::kUserName,      tgt::kUserNameWidth,  K::Text,       C::Text,                 "userName",    src::kUserName,    S::CountedText, {"SYSOP"}},
        {"city",          tgt::kCity,          tgt::kCityWidth,      K::Text,       C::ComposedCity,         "city",        src::kCity,        S::CountedText, {"CITY, ST"}},
        {nullptr,         0,                   0,                    K::Text,       C::CityPart,             "state",       src::kState,       S::CountedText, {}},
        {"password",      tgt::kPassword,      tgt::kPasswordWidth,  K::Text,       C::Text,                 "password",    src::kPassword,    S::CountedText, kSysopPasswordSetting},
        {"phone1",        tgt::kPhone1,        tgt::kPhoneWidth,     K::Text,       C::Text,                 "phone1",      src::kPhone1,      S::CountedText, {"(000)000-0000"}},
        {"phone2",        tgt::kPhone2,        tgt::kPhoneWidth,     K::Text,       C::Text,                 "phone2",      src::kPhone2,      S::CountedText, {"(000)000-0000"}},
        {"date1",         tgt::kDate1,         tgt::kDateWidth,      K::Date,       C::DayToDate,            "date1",       src::kDate1,       S::DayCount,    {"000000"}},
        {"time1",         tgt::kTime1,         tgt::kTimeWidth,      K::Time,       C::SecondsToTime,        "time1",       src::kTime1,       S::Seconds,     {"00:00"}},
        {"yesNo1",        tgt::kYesNo1,        tgt::kByteSize,       K::YesNo,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 'N'}},
        {"yesNo2",        tgt::kYesNo2,        tgt::kByteSize,       K::YesNo,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 'N'}},
        {"byte1",         tgt::kByte1,         tgt::kByteSize,       K::Byte,       C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 2}},
        {"date2",         tgt::kDate2,         tgt::kDateWidth,      K::Date,       C::DayToDate,            "date2",       src::kDate2,       S::DayCount,    {"000000"}},
        {"securityLevel", tgt::kSecurityLevel, tgt::kByteSize,       K::Byte,       C::ProfileLevel,         "profileName", src::kProfileName, S::CountedText, {nullptr, 255}},
        {"number1",       tgt::kNumber1,       tgt::kWordSize,       K::Word,       C::CopyWord,             "number1",     src::kNumber1,     S::Word,        {}},
        {"byte2",         tgt::kByte2,         tgt::kByteSize,       K::Byte,       C::CopyByte,             "byte2",       src::kByte2,       S::Byte,        {nullptr, 23}},
        {"number2",       tgt::kNumber2,       tgt::kWordSize,       K::Word,       C::CopyWord,             "number2",     src::kNumber2,     S::Word,        {}},
        {"number3",       tgt::kNumber3,       tgt::kWordSize,       K::Word,       C::CopyWord,             "number3",     src::kNumber3,     S::Word,        {}},
        {"byteCount1",    tgt::kByteCount1,    tgt::kMbfDoubleSize,  K::MbfDouble,  C::KilobytesToMbfDouble, "kbCount1",    src::kKbCount1,    S::Kilobytes,   {}},
        {"text1",         tgt::kText1,         tgt::kTextWidth,      K::Text,       C::Text,                 "text1",       src::kText1,       S::CountedText, {""}},
        {"text2",         tgt::kText2,         tgt::kTextWidth,      K::Text,       C::Text,                 "text2",       src::kText2,       S::CountedText, {""}},
        {"number4",       tgt::kNumber4,       tgt::kWordSize,       K::Word,       C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"date3",         tgt::kDate3,         tgt::kDateWidth,      K::Date,       C::DayToDate,            "date3",       src::kDate3,       S::DayCount,    {"000000"}},
        {"byte3",         tgt::kByte3,         tgt::kByteSize,       K::Byte,       C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"byte4",         tgt::kByte4,         tgt::kByteSize,       K::Byte,       C::Keep,                 nullptr,       0,                 S::None,        {}},
        // The bit sets hold only their lowest bit: the bytes 1, 0, 0, 0, 0.
        {"flagSet1",      tgt::kFlagSet1,      tgt::kFlagSetSize,    K::Bytes,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 1}},
        {"flagSet2",      tgt::kFlagSet2,      tgt::kFlagSetSize,    K::Bytes,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 1}},
        {"flagSet3",      tgt::kFlagSet3,      tgt::kFlagSetSize,    K::Bytes,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 1}},
        {"byteCount2",    tgt::kByteCount2,    tgt::kMbfDoubleSize,  K::MbfDouble,  C::KilobytesToMbfDouble, "kbCount2",    src::kKbCount2,    S::Kilobytes,   {}},
        {"byteCount3",    tgt::kByteCount3,    tgt::kMbfDoubleSize,  K::MbfDouble,  C::KilobytesToMbfDouble, "kbCount3",    src::kKbCount3,    S::Kilobytes,   {}},
        {"yesNo3",        tgt::kYesNo3,        tgt::kByteSize,       K::YesNo,      C::Keep,                 nullptr,       0,                 S::None,        {nullptr, 'N'}},
        {"msgNumbers",    tgt::kMsgNumbers,    tgt::kMsgNumbersSize, K::MbfSingles, C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"number5",       tgt::kNumber5,       tgt::kWordSize,       K::Word,       C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"number6",       tgt::kNumber6,       tgt::kWordSize,       K::Word,       C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"zeroBytes",     tgt::kZeroBytes,     tgt::kZeroBytesSize,  K::Bytes,      C::Keep,                 nullptr,       0,                 S::None,        {}},
        {"number7",       tgt::kNumber7,       tgt::kWordSize,       K::Word,       C::Keep,                 nullptr,       0,                 S::None,        {}},
    });
    // clang-format on
}();

constexpr bool hasTarget(const UserField& f) { return f.name != nullptr; }
constexpr bool hasSource(const UserField& f) { return f.sourceKind != SourceKind::None; }

// The bytes a source field takes; for a counted text, its length byte.
constexpr uint16_t sourceSize(SourceKind kind) {
    switch (kind) {
    case SourceKind::None: return 0;
    case SourceKind::CountedText:
    case SourceKind::Byte: return 1;
    case SourceKind::Word:
    case SourceKind::DayCount: return 2;
    case SourceKind::Seconds:
    case SourceKind::Kilobytes: return 4;
    }
    return 0;
}

// The rows that read a Wildcat! field, in the order of their source offsets: the source record's
// layout, as the inspector lists it and mkusers writes it.
inline constexpr auto kSourceFields = [] {
    constexpr size_t count = static_cast<size_t>(std::count_if(kUserFields.begin(), kUserFields.end(), hasSource));
    std::array<UserField, count> fields{};
    std::copy_if(kUserFields.begin(), kUserFields.end(), fields.begin(), hasSource);
    std::sort(fields.begin(), fields.end(), [](const UserField& a, const UserField& b) { return a.source < b.source; });
    return fields;
}();

namespace userfields {

// Each conversion reads one kind of source field and writes one kind of target field.
constexpr bool conversionFits(const UserField& f) {
    using C = Conversion;
    using K = FieldKind;
    using S = SourceKind;
    const bool text = f.kind == K::Text && f.sourceKind == S::CountedText;
    switch (f.conversion) {
    case C::Keep: return f.sourceKind == S::None;
    case C::Text:
    case C::ComposedCity: return text;
    case C::CityPart: return !hasTarget(f) && f.sourceKind == S::CountedText;
    case C::DayToDate: return f.kind == K::Date && f.sourceKind == S::DayCount;
    case C::SecondsToTime: return f.kind == K::Time && f.sourceKind == S::Seconds;
    case C::ProfileLevel: return f.kind == K::Byte && f.sourceKind == S::CountedText;
    case C::CopyByte: return f.kind == K::Byte && f.sourceKind == S::Byte;
    case C::CopyWord: return f.kind == K::Word && f.sourceKind == S::Word;
    case C::KilobytesToMbfDouble: return f.kind == K::MbfDouble && f.sourceKind == S::Kilobytes;
    }
    return false;
}

// The target fields follow one another without a gap or an overlap and fill the record, each
// as wide as its kind.
constexpr bool targetFieldsTileTheRecord() {
    uint16_t next = 0;
    for (const UserField& f : kUserFields) {
        if (!hasTarget(f)) continue;
        if (f.target != next || !widthFits(f.kind, f.width)) return false;
        next = static_cast<uint16_t>(next + f.width);
    }
    return next == tgt::kRecordSize;
}

constexpr uint16_t sourceEnd() {
    uint16_t end = 0;
    for (const UserField& f : kUserFields)
        end = std::max(end, static_cast<uint16_t>(f.source + sourceSize(f.sourceKind)));
    return end;
}

}  // namespace userfields

static_assert(std::all_of(kUserFields.begin(), kUserFields.end(), userfields::conversionFits));
static_assert(userfields::targetFieldsTileTheRecord());
static_assert(kUserFields[0].target == tgt::kUserName && kUserFields[0].conversion == Conversion::Text,
              "mapUser takes the name first");
static_assert(userfields::sourceEnd() == src::kFullRecord, "a full record holds every source field");
