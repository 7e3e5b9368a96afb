// A strict reading of JSON text (RFC 8259), enough to tell whether a line is one JSON object.
#pragma once
#include <string>

namespace fuzzcheck {

// True when line is exactly one JSON object (no line end), in valid UTF-8. *exponent, when
// given, tells whether a number in exponent form was read.
bool isJsonObject(const std::string& line, bool* exponent = nullptr);
// True when text is valid UTF-8 (no overlong forms, no surrogates).
bool isUtf8(const std::string& text);
// The number of characters of a valid UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace fuzzcheck
