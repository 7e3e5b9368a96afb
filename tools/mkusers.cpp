// mkusers: writes a Wildcat!-layout user file from a readable table, one user per line.
//
//   mkusers [--record-length N] [--length-field N] [--tail N] TABLE OUTPUT
//
// TABLE lines (blank lines and lines starting with # are ignored):
//   name|city|state|password|phone1|phone2|profile|date1|time1|date2|date3|
//   number1|number2|number3|byte2|kb1|kb2|kb3|text1|text2
// Missing trailing columns are empty or 0. Texts take \xHH (any byte), \\ and \| escapes and
// are stored as counted strings (length byte, then the characters). Dates are day numbers
// (days since 1 January 1900) or YYYY-MM-DD; times are seconds or HH:MM:SS.
// A line "!OFFSET=HH HH ..." puts raw bytes into the record of the user line before it, after
// its fields, so damaged length bytes or odd values can be described.
//
// --record-length  length of every record (default 1024)
// --length-field   the number stored at offsets 12-13 of record 0 (default: the record length),
//                  where the first user's name would have its 8th and 9th characters: that
//                  name may be 7 characters long at most.
// A text longer than its place (up to the next field) is refused with the field's name.
// --tail N         adds N zero bytes of an incomplete record at the end
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "users/user_fields.h"

namespace {

// The table's columns, by the source field each one fills; the fields' places and encodings come
// from the user field table.
constexpr const char* kColumns[] = {
    "userName", "city",    "state",   "password", "phone1", "phone2",   "profileName", "date1",    "time1", "date2",
    "date3",    "number1", "number2", "number3",  "byte2",  "kbCount1", "kbCount2",    "kbCount3", "text1", "text2",
};
constexpr size_t kColumnCount = std::size(kColumns);

constexpr bool same(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

constexpr size_t columnOf(const UserField& field) {
    for (size_t i = 0; i < kColumnCount; ++i)
        if (same(kColumns[i], field.sourceName)) return i;
    return kColumnCount;
}

static_assert(std::all_of(kSourceFields.begin(), kSourceFields.end(),
                          [](const UserField& f) { return columnOf(f) < kColumnCount; }),
              "every source field has a column");
static_assert(kSourceFields.size() == kColumnCount, "every column fills a source field");

[[noreturn]] void fail(const std::string& message, int line = 0) {
    std::cerr << "mkusers: " << (line ? "line " + std::to_string(line) + ": " : "") << message << "\n";
    std::exit(2);
}

std::vector<std::string> splitColumns(const std::string& line) {
    std::vector<std::string> columns(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            columns.back() += line.substr(i, 2);  // an escape stays whole, \| included
            ++i;
        } else if (line[i] == '|') {
            columns.emplace_back();
        } else {
            columns.back() += line[i];
        }
    }
    return columns;
}

std::string unescape(const std::string& text, int line) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) fail("dangling backslash", line);
        const char next = text[++i];
        if (next == '\\' || next == '|') {
            out += next;
            continue;
        }
        if (next == 'x') {
            const std::string hex = text.substr(i + 1, 2);
            if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[1])))
                fail("bad \\x escape", line);
            out += static_cast<char>(std::stoi(hex, nullptr, 16));
            i += 2;
            continue;
        }
        fail("unknown escape", line);
    }
    return out;
}

long long number(const std::string& text, int line) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') fail("not a number: " + text, line);
    return value;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

long long dayNumber(const std::string& text, int line) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return number(text, line);
    static constexpr int kMonths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || month < 1 || month > 12 || day < 1) fail("bad date: " + text, line);
    long long days = 0;
    for (int y = 1900; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int m = 0; m < month - 1; ++m) days += kMonths[m] + (m == 1 && leap(year) ? 1 : 0);
    return days + day - 1;
}

long long seconds(const std::string& text, int line) {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return number(text, line);
    return h * 3600LL + m * 60LL + s;
}

void put(std::vector<uint8_t>& record, size_t offset, long long value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        if (offset + static_cast<size_t>(i) < record.size())
            record[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// The characters a counted text has room for: up to the next field, in the first record up to
// the record length field too.
size_t roomOf(const UserField& text, bool firstRecord) {
    size_t next = src::kFullRecord;
    for (const UserField& field : kSourceFields)
        if (field.source > text.source) next = std::min<size_t>(next, field.source);
    if (firstRecord && src::kRecordLengthField > text.source) next = std::min<size_t>(next, src::kRecordLengthField);
    return next - text.source - 1;
}

std::vector<uint8_t> buildRecord(const std::vector<std::string>& columns, size_t length, bool firstRecord, int line) {
    if (columns.size() > kColumnCount) fail("too many columns", line);
    std::vector<std::string> c(columns);
    c.resize(kColumnCount);
    std::vector<uint8_t> record(length, 0);
    for (const UserField& field : kSourceFields) {
        const std::string& column = c[columnOf(field)];
        const size_t offset = field.source;
        const int size = sourceSize(field.sourceKind);
        switch (field.sourceKind) {
        case SourceKind::CountedText: {
            const std::string text = unescape(column, line);
            const size_t room = roomOf(field, firstRecord);
            if (text.size() > room)
                fail(std::string(field.sourceName) + " is " + std::to_string(text.size()) +
                         " characters long; its place holds " + std::to_string(room) +
                         (firstRecord && field.source < src::kRecordLengthField ? " in the first record" : ""),
                     line);
            put(record, offset, static_cast<long long>(text.size()), 1);
            for (size_t i = 0; i < text.size(); ++i) put(record, offset + 1 + i, static_cast<uint8_t>(text[i]), 1);
            break;
        }
        case SourceKind::DayCount: put(record, offset, dayNumber(column, line), size); break;
        case SourceKind::Seconds: put(record, offset, seconds(column, line), size); break;
        case SourceKind::Byte:
        case SourceKind::Word:
        case SourceKind::Kilobytes: put(record, offset, number(column, line), size); break;
        case SourceKind::None: break;
        }
    }
    return record;
}

void rawBytes(std::vector<uint8_t>& record, const std::string& directive, int line) {
    const size_t equals = directive.find('=');
    if (equals == std::string::npos) fail("raw bytes need OFFSET=HH ...", line);
    const auto offset = static_cast<size_t>(number(directive.substr(1, equals - 1), line));
    std::istringstream hex(directive.substr(equals + 1));
    std::string byte;
    size_t at = offset;
    while (hex >> byte) {
        if (at >= record.size()) fail("raw bytes beyond the record", line);
        record[at++] = static_cast<uint8_t>(std::stoi(byte, nullptr, 16));
    }
}

}  // namespace

int main(int argc, char** argv) {
    size_t recordLength = 1024;
    long long lengthField = -1;
    size_t tail = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> long long {
            if (i + 1 >= argc) fail(arg + " needs a value");
            return number(argv[++i], 0);
        };
        if (arg == "--record-length")
            recordLength = static_cast<size_t>(value());
        else if (arg == "--length-field")
            lengthField = value();
        else if (arg == "--tail")
            tail = static_cast<size_t>(value());
        else
            files.push_back(arg);
    }
    if (files.size() != 2) fail("usage: mkusers [--record-length N] [--length-field N] [--tail N] TABLE OUTPUT");
    if (recordLength == 0) fail("record length must be at least 1");

    std::ifstream table(files[0]);
    if (!table) fail("cannot read " + files[0]);
    std::vector<std::vector<uint8_t>> records;
    std::string text;
    int line = 0;
    while (std::getline(table, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        if (text[0] == '!') {
            if (records.empty()) fail("raw bytes before the first user", line);
            rawBytes(records.back(), text, line);
            continue;
        }
        records.push_back(buildRecord(splitColumns(text), recordLength, records.empty(), line));
    }
    if (!records.empty())
        put(records[0], src::kRecordLengthField, lengthField >= 0 ? lengthField : static_cast<long long>(recordLength),
            2);

    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot write " + files[1]);
    for (const auto& record : records)
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    const std::vector<uint8_t> partial(tail, 0);
    out.write(reinterpret_cast<const char*>(partial.data()), static_cast<std::streamsize>(partial.size()));
    return out ? 0 : 1;
}
