// Record bytes in code page 437 shown as UTF-8: for the listing as the PC screen draws them,
// for JSON as the characters they stand for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "inspect/writer.h"

// Exactly width columns: the first width bytes as the screen shows them (control bytes as the
// PC's glyphs, a zero byte as a blank), padded with spaces.
void putShown(Writer& out, const uint8_t* bytes, size_t length, size_t width);
// All of the bytes as the screen shows them.
void putShown(Writer& out, const uint8_t* bytes, size_t length);
// The same as a string, for a text worded before it is written.
std::string shownText(const uint8_t* bytes, size_t length);
// A JSON string: quotes, escapes for '"', '\\' and control characters (00h..1Fh, 7Fh as
// themselves), bytes 80h..FFh as their code page 437 letters.
void putJsonString(Writer& out, const uint8_t* bytes, size_t length);
