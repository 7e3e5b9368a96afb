// The fields of the Corvane records as one table each (name, offset, width, kind), walked by
// the JSON output and by the check's notes alike.
#pragma once
#include <cstdint>
#include <span>

#include "encode/field_kind.h"
#include "inspect/findings.h"
#include "inspect/json_line.h"

// Texts (Text) are given without their trailing spaces; the other fixed texts as they stand.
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
