// mkexport: writes an export file as the Wildcat! export tool leaves it (utimsgs.txt), from a
// readable description, so that test fixtures and the sample conference stay reviewable.
//
//   mkexport DESCRIPTION OUTPUT
//
// Description, one item a line ('#' starts a comment line; blank lines are skipped):
//   message            starts a record; its field lines follow as "key: value":
//     text1: text2: text3:   the three text lines (lines 1-3)
//     number:                message number (line 4)    second:  line 5
//     date:  time:           lines 6 and 7
//     status:                line 8 ("PUBLIC" for a public message)
//     flag:                  line 9 ("Y" flags a private message)
//     echo:                  line 10 ("Y" for an echo message)
//     tag:                   line 11, "TEXT:" unless given
//   text               the following lines are the message text, verbatim, up to
//   .end               which writes the end line (the single byte 0xFF), or
//   .noend             which ends the text without an end line.
//   raw: VALUE         outside a record: one line of VALUE as it stands.
//   bytes: VALUE       outside a record: VALUE with no line end (a cut last line, a Ctrl-Z).
// Every line written ends with CR LF. Values and text lines take escapes: \\ a backslash,
// \xHH the byte HH, \{N}C the character C (itself possibly an escape) N times.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "msgs/message_fields.h"

namespace {

bool decodeOne(const std::string& in, size_t& i, std::string& out, std::string& error);

bool decode(const std::string& in, std::string& out, std::string& error) {
    for (size_t i = 0; i < in.size();) {
        if (!decodeOne(in, i, out, error)) return false;
    }
    return true;
}

// One character or escape at in[i]; i moves past it.
bool decodeOne(const std::string& in, size_t& i, std::string& out, std::string& error) {
    if (in[i] != '\\') {
        out += in[i++];
        return true;
    }
    if (i + 1 >= in.size()) {
        error = "backslash at the end of a line";
        return false;
    }
    const char kind = in[i + 1];
    if (kind == '\\') {
        out += '\\';
        i += 2;
        return true;
    }
    if (kind == 'x') {
        const std::string hex = in.substr(i + 2, 2);
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() != 2 || *end != 0 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
            error = "\\x needs two hex digits";
            return false;
        }
        out += static_cast<char>(value);
        i += 4;
        return true;
    }
    if (kind == '{') {
        const size_t close = in.find('}', i + 2);
        if (close == std::string::npos || close + 1 >= in.size()) {
            error = "\\{N} needs a count and a character";
            return false;
        }
        const long count = std::strtol(in.substr(i + 2, close - i - 2).c_str(), nullptr, 10);
        size_t j = close + 1;
        std::string one;
        if (!decodeOne(in, j, one, error)) return false;
        for (long n = 0; n < count; ++n) out += one;
        i = j;
        return true;
    }
    error = std::string("unknown escape \\") + kind;
    return false;
}

struct Writer {
    std::string out;
    void line(const std::string& text) { out += text + "\r\n"; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkexport DESCRIPTION OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "mkexport: cannot read " << argv[1] << "\n";
        return 1;
    }
    Writer w;
    std::map<std::string, std::string> fields;
    enum class State { Outside, Fields, Text } state = State::Outside;
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        std::cerr << argv[1] << ":" << lineNo << ": " << why << "\n";
        return 1;
    };
    // Every field line in the reader's order; a line not given is empty, the text tag as it must be.
    auto flushFields = [&]() {
        for (const msg::FieldLine& l : msg::kFieldLines) {
            auto it = fields.find(l.key);
            w.line(it != fields.end() ? it->second : l.store == msg::Store::None ? msg::kTextTag : "");
        }
        fields.clear();
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string decoded, error;
        if (state == State::Text) {
            if (raw == ".end" || raw == ".noend") {
                if (raw == ".end") w.line("\xFF");
                state = State::Outside;
                continue;
            }
            if (!decode(raw, decoded, error)) return fail(error);
            w.line(decoded);
            continue;
        }
        if (raw.empty() || raw[0] == '#') continue;
        if (raw == "message") {
            if (state == State::Fields) return fail("record without text");
            state = State::Fields;
            continue;
        }
        if (raw == "text") {
            if (state != State::Fields) return fail("text outside a record");
            flushFields();
            state = State::Text;
            continue;
        }
        const size_t colon = raw.find(':');
        if (colon == std::string::npos) return fail("expected key: value");
        const std::string key = raw.substr(0, colon);
        std::string value = raw.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (!decode(value, decoded, error)) return fail(error);
        if (state == State::Fields) {
            bool known = false;
            for (const msg::FieldLine& l : msg::kFieldLines) known = known || key == l.key;
            if (!known) return fail("unknown field " + key);
            fields[key] = decoded;
        } else if (key == "raw") {
            w.line(decoded);
        } else if (key == "bytes") {
            w.out += decoded;
        } else {
            return fail("unknown item " + key);
        }
    }
    if (state != State::Outside) return fail("description ends inside a record");
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << w.out;
    if (!out.flush()) {
        std::cerr << "mkexport: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
