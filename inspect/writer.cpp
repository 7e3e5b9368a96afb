#include "inspect/writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void Writer::put(const char* text) { put(text, std::strlen(text)); }

void Writer::format(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length <= 0) return;
    put(line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
}

void Writer::flush() {
    if (buffer_.empty()) return;
    stream_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
}
