/*
 * Everything written ends up in one buffer, which goes to the stream once it reaches kFlushSize or
 * when flush is called. The destructor flushes too, so the stream must outlive the Writer. The
 * grouped helper only returns a string.
 */
#include "inspect/writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void Writer::put(const char* text) { put(text, std::strlen(text)); }

void Writer::putNumber(long long value, int width) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Built from the magnitude as unsigned, so the most negative value has its digits too.
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits are stored lowest first, 407 as 7, 0, 4, and appended backwards below; testing last
    // gives zero its one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative) digits[n++] = '-';
    for (int pad = width - n; pad > 0; --pad) buffer_ += ' ';
    while (n > 0) buffer_ += digits[--n];
    if (buffer_.size() >= kFlushSize) flush();
}

void Writer::format(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length <= 0) return;
    // vsnprintf returns the length the whole text needs, so 512 or more means line holds only the
    // first 511 characters.
    put(line, static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1);
}

void Writer::flush() {
    if (buffer_.empty()) return;
    stream_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

std::string grouped(unsigned long long n) {
    char text[32];
    size_t at = sizeof text;
    // Filled from the end: 1234567 takes a comma before its 4 and its 1. Twenty digits and six
    // commas fit.
    for (int digits = 0; digits == 0 || n > 0; ++digits, n /= 10) {
        if (digits > 0 && digits % 3 == 0) text[--at] = ',';
        text[--at] = static_cast<char>('0' + n % 10);
    }
    return std::string(text + at, sizeof text - at);
}
