/*
 * Writes one JSON object straight to a Writer, piece by piece. The constructor puts the opening
 * brace and the destructor the closing one, so the line is complete only once the JsonLine is
 * destroyed. Fields pass through key, which settles the comma before them; list items keep a flag
 * of their own.
 */
#include "inspect/json_line.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "inspect/cp437_text.h"

namespace {
constexpr double kExactWhole = 9007199254740992.0;  // 2^53: every whole number below it is exact
}

void putJsonNumber(Writer& out, double value) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        out.put("null");
    } else if (value == std::floor(value) && std::fabs(value) < kExactWhole) {
        out.putNumber(static_cast<long long>(value), 0);
    } else {
        // The fewest digits that read back as the same value, never in exponent form: an MBF
        // real spans 2^-129 to 2^127, under sixty characters.
        char text[400];
        // to_chars adds no zero byte, so the length is taken from the end pointer it returns.
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        out.put(text, static_cast<size_t>(written.ptr - text));
    }
}

void JsonLine::separate() {
    if (!first_) out_.put(',');
    first_ = false;
}

// name is written as it stands, so it must hold nothing that JSON would need escaped.
void JsonLine::key(const char* name) {
    separate();
    out_.put('"');
    out_.put(name);
    out_.put("\":", 2);
}

void JsonLine::text(const char* name, const uint8_t* bytes, size_t length) {
    key(name);
    putJsonString(out_, bytes, length);
}

void JsonLine::text(const char* name, const char* plain) {
    text(name, reinterpret_cast<const uint8_t*>(plain), std::strlen(plain));
}

void JsonLine::number(const char* name, double value) {
    key(name);
    putJsonNumber(out_, value);
}

void JsonLine::integer(const char* name, long long value) {
    key(name);
    out_.putNumber(value, 0);
}

void JsonLine::bytes(const char* name, const uint8_t* bytes, size_t length) {
    beginList(name);
    for (size_t i = 0; i < length; ++i) itemNumber(bytes[i]);
    endList();
}

void JsonLine::beginList(const char* name) {
    key(name);
    out_.put('[');
    // Reset for each list. There is one flag only, so a list cannot hold another list.
    firstItem_ = true;
}

void JsonLine::itemText(const uint8_t* bytes, size_t length) {
    if (!firstItem_) out_.put(',');
    firstItem_ = false;
    putJsonString(out_, bytes, length);
}

void JsonLine::itemNumber(double value) {
    if (!firstItem_) out_.put(',');
    firstItem_ = false;
    putJsonNumber(out_, value);
}

void JsonLine::endList() { out_.put(']'); }
