// How the bytes of a field inside a target record are encoded: the user record's table and the
// message base's headers both say it per field, and the inspector reads each field by it.
#pragma once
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
