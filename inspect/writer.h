// The inspector's output: text gathered in a buffer and handed to the platform's stream in
// large pieces, so a listing of a large file costs few writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/stream.h"

class Writer {
public:
    explicit Writer(plat::ConsoleStream& stream) : stream_(stream) { buffer_.reserve(kFlushSize); }
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void put(const char* text, size_t length) {
        buffer_.append(text, length);
        if (buffer_.size() >= kFlushSize) flush();
    }
    void put(const std::string& text) { put(text.data(), text.size()); }
    void put(const char* text);
    void put(char c) {
        buffer_ += c;
        if (buffer_.size() >= kFlushSize) flush();
    }
    // value right-aligned in width columns (wider when it needs more).
    void putNumber(long long value, int width);
    void format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();

private:
    static constexpr size_t kFlushSize = 64 * 1024;
    plat::ConsoleStream& stream_;
    std::string buffer_;
};

// A count with a comma between groups of three digits: 200,000.
std::string grouped(unsigned long long n);
