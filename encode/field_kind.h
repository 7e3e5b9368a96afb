// How the bytes of a field inside a target record are encoded: the user record's table and the
// message base's headers both say it per field, and the inspector reads each field by it.
#pragma once
#include <cstddef>
#include <cstdint>

enum class FieldKind : uint8_t {
    Text,        // a FixedField
    Date,        // a FixedField holding YYMMDD
    Time,        // a FixedField holding HH:MM
    DashedDate,  // 8 characters, '-' as the 3rd and 6th
    YesNo,       // one character, N or Y
    Mark,        // one character
    Byte,        // 8-bit unsigned
    Word,        // 16-bit, least significant byte first
    MbfSingle,
    MbfDouble,
    MbfSingles,  // width / 4 MbfSingle reals one behind the other
    Bytes,       // bytes without a number's meaning (bit sets, reserved bytes)
};

// Where a DashedDate holds its dashes.
inline constexpr size_t kDateDash1 = 2;
inline constexpr size_t kDateDash2 = 5;

// Whether a field of the kind takes width bytes: the field tables check every row by it.
constexpr bool widthFits(FieldKind kind, uint16_t width) {
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Bytes: return width > 0;
    case FieldKind::Date: return width == 6;
    case FieldKind::Time: return width == 5;
    case FieldKind::DashedDate: return width == 8;
    case FieldKind::YesNo:
    case FieldKind::Mark:
    case FieldKind::Byte: return width == 1;
    case FieldKind::Word: return width == 2;
    case FieldKind::MbfSingle: return width == 4;
    case FieldKind::MbfDouble: return width == 8;
    case FieldKind::MbfSingles: return width > 0 && width % 4 == 0;
    }
    return false;
}
