// What a look at a file found wrong: errors break a reader that walks the file, notes are
// field values outside their usual form. One line per finding, with where it lies.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <vector>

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
    // Findings of one rule shown before the rest of them are only counted.
    static constexpr unsigned long kShownPerRule = 100;

    // JSON Lines stay JSON: in that mode the findings go to err instead of out. quiet: only
    // the counts are shown (the check's summary).
    Findings(Mode mode, Writer& out, Writer& err, bool quiet = false)
        : mode_(mode), out_(out), err_(err), quiet_(quiet) {}

    // offset: the byte the finding is at. The format names the rule: every finding made with
    // the same format counts towards that rule's shown lines.
    void error(const Where& where, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void note(const Where& where, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5)));

    // A finding whose rule is named apart from its text (the preview's kinds of change, all
    // told as "%s"): rule is any string that stands for the kind, compared by address.
    void errorOf(const char* rule, const Where& where, uint64_t offset, const char* text);
    void noteOf(const char* rule, const Where& where, uint64_t offset, const char* text);

    unsigned long errors() const { return errors_; }
    unsigned long notes() const { return notes_; }
    // The look is over: a line for each rule with findings beyond those shown.
    void finish();
    // The closing line of a check: the counts of both grades.
    void summary();

private:
    struct Rule {
        const char* format;
        const char* grade;
        unsigned long count;
        Where lastShown;
        uint64_t lastOffset;
    };
    // Whether this finding of the rule is shown.
    bool counted(const char* format, const char* grade, const Where& where, uint64_t offset);
    void add(const char* grade, const Where& where, uint64_t offset, const char* text);
    void addFormatted(const char* grade, const Where& where, uint64_t offset, const char* format, va_list args);
    void putLine(const char* line);
    Mode mode_;
    Writer& out_;
    Writer& err_;
    bool quiet_;
    unsigned long errors_ = 0;
    unsigned long notes_ = 0;
    std::vector<Rule> rules_;
};
