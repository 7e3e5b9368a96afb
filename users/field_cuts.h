// What the user conversion does to a source record's texts and why it leaves a record out: the
// conversion log and the inspector's preview both ask here, so they tell the same story.
#pragma once
#include <algorithm>
#include <cstdint>

#include "users/user_fields.h"

// A text that does not arrive whole in its target field.
struct FieldCut {
    const char* field;  // "name", "password", "phone1", "phone2", "text1", "text2", "city"
    unsigned length;    // the text's length (the length byte when unusable)
    int16_t width;      // the target field's width
    bool unusable;      // a length byte of 128 or more: the field is left blank
    bool secret;        // a password: its length is not told
    bool joined;        // the city: the city and state texts joined by ", "
};

// The texts that can be cut: those the mapping copies, and the composed city.
constexpr bool mayBeCut(const UserField& f) {
    return f.conversion == Conversion::Text || f.conversion == Conversion::ComposedCity;
}
inline constexpr int kMaxFieldCuts = static_cast<int>(std::count_if(kUserFields.begin(), kUserFields.end(), mayBeCut));

// The cuts of the record (recordLength bytes; the buffer zero behind them, as the source file
// keeps it), in a fixed order; returns how many were stored in cuts.
int findFieldCuts(const uint8_t* record, uint16_t recordLength, FieldCut (&cuts)[kMaxFieldCuts]);

enum class SkipReason : uint8_t {
    BlankName,      // empty or only spaces
    ZeroFirstByte,  // the name ends before it begins
};

// Why a record whose name the mapping found blank is left out.
SkipReason skipReason(const uint8_t* record, uint16_t recordLength);
const char* skipReasonText(SkipReason reason);  // "blank name", "zero first byte"
