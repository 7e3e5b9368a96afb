/*
 * Cuts the pattern and the file name at their last dot and compares the halves separately, so a
 * star in one half never reaches into the other.
 */
#include "platform/host/dos_wildcard.h"

#include "encode/ascii_case.h"

namespace host {

namespace {

struct Parts {
    std::string name;
    std::string extension;
};

// "a.b.c" gives "a.b" and "c", ".profile" an empty name and "profile"; "readme" and "readme." give
// the same parts.
Parts split(const std::string& text) {
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) return {text, ""};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

bool matchPart(const std::string& pattern, const std::string& part) {
    size_t at = 0;
    for (const char c : pattern) {
        // The rest of this part's pattern is ignored: "a*b" matches "axc".
        if (c == '*') return true;
        if (c == '?') {
            if (at < part.size()) ++at;  // at the end of the part it stands for the blank fill
            continue;
        }
        if (at >= part.size() || asciiUpper(part[at]) != asciiUpper(c)) return false;
        ++at;
    }
    return at == part.size();
}

}  // namespace

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool dosWildcardMatch(const std::string& pattern, const std::string& name) {
    if (name == "." || name == "..") return false;
    const Parts want = split(pattern);
    const Parts have = split(name);
    return matchPart(want.name, have.name) && matchPart(want.extension, have.extension);
}

}  // namespace host
