// The fields of the Corvane records as one table each (name, offset, width, kind), walked by
// the JSON output and by the check's notes alike.
#pragma once
#include <cstdint>
#include <span>

#include "inspect/findings.h"
#include "inspect/json_line.h"

enum class FieldKind : uint8_t {
    Text,        // a FixedField: given without its trailing spaces
    Date,        // YYMMDD text
    Time,        // HH:MM text
    DashedDate,  // 8 characters, '-' as the 3rd and 6th
    YesNo,       // one character, N or Y
    Mark,        // one character
    Byte,        // 8-bit unsigned
    Word,        // 16-bit, least significant byte first
    MbfSingle,
    MbfDouble,
    MbfSingles,  // width / 4 reals in a list
    Bytes,       // a list of byte values
};

struct FieldSpec {
    const char* name;
    uint16_t offset;
    uint16_t width;
    FieldKind kind;
};

std::span<const FieldSpec> cvnUserFields();
std::span<const FieldSpec> baseHeaderFields();
std::span<const FieldSpec> messageHeaderFields();

// Every field of the table into the object.
void putJsonFields(JsonLine& json, const uint8_t* record, std::span<const FieldSpec> fields);
// A note for every field outside its usual form; recordOffset is where the record starts.
void noteOddFields(Findings& findings, const Where& where, uint64_t recordOffset, const uint8_t* record,
                   std::span<const FieldSpec> fields);
// The text of a fixed field without its trailing spaces: its length.
uint16_t trimmedLength(const uint8_t* text, uint16_t width);
