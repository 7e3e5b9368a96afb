// What a look at a file found wrong: errors break a reader that walks the file, notes are
// field values outside their usual form. One line per finding, with where it lies.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "inspect/writer.h"

enum class Mode : uint8_t { List, Json, Check };

// Where a finding lies: "record 3", "message 2", or a part of the file ("header", "file"). Kept
// as its parts, so that naming a place costs nothing until something is found there.
struct Where {
    const char* label;
    long long number = -1;  // -1: the label alone
};

class Findings {
public:
    // JSON Lines stay JSON: in that mode the findings go to err instead of out.
    Findings(Mode mode, Writer& out, Writer& err) : mode_(mode), out_(out), err_(err) {}

    // offset: the byte the finding is at.
    void error(const Where& where, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void note(const Where& where, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5)));

    unsigned long errors() const { return errors_; }
    unsigned long notes() const { return notes_; }
    // The closing line of a check: the counts of both grades.
    void summary();

private:
    void add(const char* grade, const Where& where, uint64_t offset, const char* text);
    void addFormatted(const char* grade, const Where& where, uint64_t offset, const char* format, va_list args);
    Mode mode_;
    Writer& out_;
    Writer& err_;
    unsigned long errors_ = 0;
    unsigned long notes_ = 0;
};
