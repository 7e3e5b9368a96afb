#include "inspect/findings.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "inspect/listing.h"

namespace {

constexpr const char* kError = "error";
constexpr const char* kNote = "note";

// A place as a finding names it: "record 3", "header".
void formatPlace(char* buffer, size_t size, const Where& where) {
    if (where.number < 0)
        std::snprintf(buffer, size, "%s", where.label);
    else
        std::snprintf(buffer, size, "%s %lld", where.label, where.number);
}

// A check's line is at most this many columns: a text that would run past it (long numbers
// in a long finding) is cut at a character and ends in "...".
constexpr size_t kFindingColumns = 100;
constexpr const char* kCutMark = "...";

void fitFindingLine(char* line) {
    size_t columns = 0;
    size_t keep = 0;  // bytes of the characters that still fit with the mark behind them
    for (size_t i = 0; line[i] != '\0'; ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;  // inside a character
        ++columns;
        if (columns <= kFindingColumns - 3) keep = i + 1;
        if (columns > kFindingColumns) {
            while ((static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) ++keep;
            std::snprintf(line + keep, 4, "%s", kCutMark);
            return;
        }
    }
}

}  // namespace

// A listing keeps to its columns; a check and JSON Lines' findings give one line each.
void Findings::putLine(const char* line) {
    if (mode_ == Mode::List) {
        putWithin(out_, line);
        return;
    }
    Writer& to = mode_ == Mode::Json ? err_ : out_;
    char fitted[640];
    std::snprintf(fitted, sizeof fitted, "%s", line);
    fitFindingLine(fitted);
    to.put(fitted);
    to.put('\n');
}

bool Findings::counted(const char* format, const char* grade, const Where& where, uint64_t offset) {
    Rule* rule = nullptr;
    for (Rule& r : rules_)
        if (r.format == format && r.grade == grade) {
            rule = &r;
            break;
        }
    if (rule == nullptr) {
        rules_.push_back(Rule{format, grade, 0, where, offset});
        rule = &rules_.back();
    }
    if (++rule->count > kShownPerRule) return false;
    rule->lastShown = where;
    rule->lastOffset = offset;
    return !quiet_;
}

void Findings::add(const char* grade, const Where& where, uint64_t offset, const char* text) {
    char place[48];
    formatPlace(place, sizeof place, where);
    char line[640];
    std::snprintf(line, sizeof line, "%s: %s, byte %llu: %s", grade, place, static_cast<unsigned long long>(offset),
                  text);
    putLine(line);
}

void Findings::addFormatted(const char* grade, const Where& where, uint64_t offset, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    add(grade, where, offset, text);
}

void Findings::error(const Where& where, uint64_t offset, const char* format, ...) {
    ++errors_;
    if (!counted(format, kError, where, offset)) return;
    va_list args;
    va_start(args, format);
    addFormatted(kError, where, offset, format, args);
    va_end(args);
}

void Findings::note(const Where& where, uint64_t offset, const char* format, ...) {
    ++notes_;
    // A listing names what stops a reader; the notes are the check's business.
    if (mode_ != Mode::Check || !counted(format, kNote, where, offset)) return;
    va_list args;
    va_start(args, format);
    addFormatted(kNote, where, offset, format, args);
    va_end(args);
}

void Findings::errorOf(const char* rule, const Where& where, uint64_t offset, const char* text) {
    ++errors_;
    if (counted(rule, kError, where, offset)) add(kError, where, offset, text);
}

void Findings::noteOf(const char* rule, const Where& where, uint64_t offset, const char* text) {
    ++notes_;
    if (mode_ == Mode::Check && counted(rule, kNote, where, offset)) add(kNote, where, offset, text);
}

void Findings::finish() {
    if (quiet_) return;
    for (const Rule& rule : rules_) {
        if (rule.count <= kShownPerRule) continue;
        if (rule.grade == kNote && mode_ != Mode::Check) continue;
        char place[48];
        formatPlace(place, sizeof place, rule.lastShown);
        const std::string more = grouped(rule.count - kShownPerRule);
        char line[160];
        std::snprintf(line, sizeof line, "%s: and %s more of the same as %s, byte %llu", rule.grade, more.c_str(),
                      place, static_cast<unsigned long long>(rule.lastOffset));
        putLine(line);
    }
}

void Findings::summary() {
    out_.format("%lu error%s, %lu note%s\n", errors_, errors_ == 1 ? "" : "s", notes_, notes_ == 1 ? "" : "s");
}
