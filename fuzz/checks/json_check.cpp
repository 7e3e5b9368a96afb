/*
 * Decides whether a line is one JSON object by recursive descent, without building any values. The
 * UTF-8 test runs over the whole line first, because the parser looks at single bytes and does not
 * judge multi-byte characters. The parser then moves one index forward through the text, with
 * value() calling object() and array(), which call value() again for their members. The line
 * passes only if the outermost object succeeds and the index has reached the end.
 */
#include "fuzz/checks/json_check.h"

#include <cctype>
#include <cstdint>

namespace fuzzcheck {

namespace {

// A method that returns true has left i just past what it read. After false, i and depth are not
// restored: there is no backtracking, and every caller passes the failure up. s is a reference, so
// the text must outlive the parser.
struct Parser {
    const std::string& s;
    size_t i = 0;
    int depth = 0;
    bool exponent = false;  // a number in exponent form was read

    bool at(char c) const { return i < s.size() && s[i] == c; }
    // Line feeds and carriage returns are not skipped, since the text is meant to be a single
    // line.
    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool literal(const char* word) {
        for (size_t k = 0; word[k] != 0; ++k, ++i)
            if (i >= s.size() || s[i] != word[k]) return false;
        return true;
    }
    bool digits() {
        const size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > start;
    }
    bool number() {
        if (at('-')) ++i;
        // A leading zero stands alone: for "01" this reads the 0 and leaves the 1, which the
        // caller then refuses as neither a separator nor an end.
        if (at('0')) {
            ++i;
        } else if (!digits()) {
            return false;
        }
        if (at('.')) {
            ++i;
            if (!digits()) return false;
        }
        if (at('e') || at('E')) {
            exponent = true;
            ++i;
            if (at('+') || at('-')) ++i;
            if (!digits()) return false;
        }
        return true;
    }
    bool string() {
        if (!at('"')) return false;
        ++i;
        while (i < s.size()) {
            // Unsigned, so that bytes of multi-byte characters are not taken for control
            // characters below 0x20.
            const auto c = static_cast<uint8_t>(s[i]);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++i;
                if (i >= s.size()) return false;
                const char e = s[i];
                if (e == 'u') {
                    // Stops on the fourth hex digit, not past it; the ++i that closes the outer
                    // loop steps over it, as it does for a one-letter escape.
                    for (int k = 0; k < 4; ++k) {
                        ++i;
                        if (i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
                    }
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
            }
            ++i;
        }
        return false;
    }
    bool value() {
        space();
        // Bounds the recursion, so deeply nested input cannot exhaust the stack: 64 levels pass
        // and the 65th is refused.
        if (++depth > 64) return false;
        bool ok = false;
        if (at('{'))
            ok = object();
        else if (at('['))
            ok = array();
        else if (at('"'))
            ok = string();
        else if (at('t'))
            ok = literal("true");
        else if (at('f'))
            ok = literal("false");
        else if (at('n'))
            ok = literal("null");
        else
            ok = number();
        --depth;
        // Taking the space after a value here lets array() and object() test for a comma or
        // closing bracket directly, and isJsonObject for the end of the line.
        space();
        return ok;
    }
    bool array() {
        ++i;
        space();
        if (at(']')) {
            ++i;
            return true;
        }
        for (;;) {
            // After a comma a value must follow, so "[1,]" fails: value() meets the bracket and
            // number() finds no digit.
            if (!value()) return false;
            if (at(']')) {
                ++i;
                return true;
            }
            if (!at(',')) return false;
            ++i;
        }
    }
    bool object() {
        ++i;
        space();
        if (at('}')) {
            ++i;
            return true;
        }
        for (;;) {
            space();
            if (!string()) return false;
            space();
            if (!at(':')) return false;
            ++i;
            if (!value()) return false;
            if (at('}')) {
                ++i;
                return true;
            }
            if (!at(',')) return false;
            ++i;
        }
    }
};

}  // namespace

bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The sequence is cut short by the end of the text; this also keeps the loop below within
        // bounds.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<uint8_t>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3Fu);
        }
        // Indexed by the number of continuation bytes: the smallest code that needs that many. The
        // bytes C0 80 decode to 0, below 0x80, and are refused as overlong.
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

size_t utf8Length(const std::string& text) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes C3 A9 count
    // as one character.
    for (const char c : text)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isJsonObject(const std::string& line, bool* exponent) {
    if (!isUtf8(line)) return false;
    Parser p{line};
    p.space();
    if (!p.at('{')) return false;
    const bool ok = p.value() && p.i == line.size();
    // Written only once the line is known to start with a brace; on the earlier returns the
    // caller's variable keeps its value.
    if (exponent != nullptr) *exponent = p.exponent;
    return ok;
}

}  // namespace fuzzcheck
