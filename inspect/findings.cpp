#include "inspect/findings.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>


namespace {

constexpr size_t kListingWidth = 79;
constexpr const char* kContinuation = "    ";

// A listing keeps to its columns: a long finding goes on over further lines, broken at spaces
// (a word longer than a line is broken where the line ends).
void putWrapped(Writer& out, const char* line) {
    std::string rest(line);
    size_t width = kListingWidth;
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        out.put(rest.data(), cut);
        out.put('\n');
        rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
        out.put(kContinuation);
        width = kListingWidth - std::strlen(kContinuation);
    }
    out.put(rest);
    out.put('\n');
}

}  // namespace

void Findings::add(const char* grade, const Where& where, uint64_t offset, const char* text) {
    char place[48];
    if (where.number < 0)
        std::snprintf(place, sizeof place, "%s", where.label);
    else
        std::snprintf(place, sizeof place, "%s %lld", where.label, where.number);
    char line[640];
    std::snprintf(line, sizeof line, "%s: %s, byte %llu: %s", grade, place, static_cast<unsigned long long>(offset),
                  text);
    if (mode_ == Mode::List) {
        putWrapped(out_, line);
        return;
    }
    Writer& to = mode_ == Mode::Json ? err_ : out_;
    to.put(line);
    to.put('\n');
}

void Findings::addFormatted(const char* grade, const Where& where, uint64_t offset, const char* format,
                            va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    add(grade, where, offset, text);
}

void Findings::error(const Where& where, uint64_t offset, const char* format, ...) {
    ++errors_;
    va_list args;
    va_start(args, format);
    addFormatted("error", where, offset, format, args);
    va_end(args);
}

void Findings::note(const Where& where, uint64_t offset, const char* format, ...) {
    ++notes_;
    // A listing names what stops a reader; the notes are the check's business.
    if (mode_ != Mode::Check) return;
    va_list args;
    va_start(args, format);
    addFormatted("note", where, offset, format, args);
    va_end(args);
}

void Findings::summary() {
    out_.format("%lu error%s, %lu note%s\n", errors_, errors_ == 1 ? "" : "s", notes_, notes_ == 1 ? "" : "s");
}
