// The export file, read record by record with the message conversion's own reading: the lines,
// the message each record becomes, everything the conversion changes or leaves out of it, and
// where the records end.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "encode/mbf_value.h"
#include "fileio/file.h"
#include "fileio/textreader.h"
#include "inspect/byte_reader.h"
#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/listing.h"
#include "msgs/base.h"
#include "msgs/export.h"
#include "msgs/msg_log.h"
#include "msgs/number.h"
#include "run/outcome.h"

namespace {

using msg::Line;
constexpr size_t kLineCount = msg::kFieldLines.size();
constexpr int kNumberLine = msg::lineNumber(Line::MessageNumber);
constexpr int kSecondLine = msg::lineNumber(Line::SecondNumber);
constexpr int kDateLine = msg::lineNumber(Line::Date);
constexpr int kTagLine = msg::lineNumber(Line::TextTag);
constexpr size_t kTextColumn = 16;
constexpr size_t kRecordColumn = 8;
constexpr unsigned long kShownEvents = 20;
constexpr size_t kListWidth = 79;
constexpr const char* kEventIndent = "         ";
constexpr const char* kContinuedIndent = "           ";
constexpr size_t kShownLineText = 20;
constexpr uint8_t kCtrlZ = 0x1A;

// The field lines copied into a fixed field: its name and width; nullptr and 0 for the others.
constexpr auto kFieldNames = [] {
    std::array<const char*, kLineCount> names{};
    for (size_t i = 0; i < kLineCount; ++i)
        if (msg::kFieldLines[i].store == msg::Store::Copy) names[i] = msg::kFieldLines[i].field.name;
    return names;
}();
constexpr auto kFieldWidths = [] {
    std::array<int16_t, kLineCount> widths{};
    for (size_t i = 0; i < kLineCount; ++i)
        if (msg::kFieldLines[i].store == msg::Store::Copy)
            widths[i] = static_cast<int16_t>(msg::kFieldLines[i].field.width);
    return widths;
}();
// The JSON names of the field lines: those of the header fields they become, and for the
// lines that become no field of their own, what they say.
constexpr auto kLineNames = [] {
    std::array<const char*, kLineCount> names{};
    for (size_t i = 0; i < kLineCount; ++i) names[i] = msg::jsonKey(msg::kFieldLines[i]);
    return names;
}();
constexpr size_t kFieldKept = kFieldLineLimit - 1;

// Whether the file holds a Ctrl-Z at offset.
bool endMarkAt(const char* path, uint32_t offset) {
    ByteReader file;
    uint8_t byte = 0;
    return file.open(path) && file.skip(offset) == offset && file.read(&byte, 1) == 1 && byte == plat::kEndOfFileMark;
}

bool hasDigit(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    if (*text == '+' || *text == '-') ++text;
    return *text >= '0' && *text <= '9';
}

// What the conversion does to a record, by kind. Those that lose data come first: a preview
// shows them before the rest, and a check reports them as errors. Upper-casing is not among
// them: every text of the target is upper case, so it is no news about a record.
enum class Change : uint8_t {
    TextCut,   // the text outgrew the message: lines left out
    ZeroByte,  // a zero byte ends a line: what follows it is left out
    Unclosed,  // the data ends inside the text, before the end line
    Split,     // a text line longer than 127 characters becomes several
    LineEnd,   // 0xE3 in a text line: the base reads it as a line end
    FieldCut,  // To, From, Subject, date or time longer than its field
    LongLine,  // another field line longer than 126 characters
    Stored,    // a number or the date stored otherwise than the line says
    Control,   // a control character in a text line: kept as it is, an oddity only
    kKinds
};
constexpr size_t kChangeKinds = static_cast<size_t>(Change::kKinds);
constexpr bool losesData(Change c) { return c <= Change::Unclosed; }
struct ChangeName {
    const char* one;
    const char* many;
};
constexpr ChangeName kChangeNames[kChangeKinds] = {
    {"text cut", "text cuts"},
    {"line ended by a zero byte", "lines ended by a zero byte"},
    {"text without its end line", "texts without their end line"},
    {"split line", "split lines"},
    {"line holding 0xE3", "lines holding 0xE3"},
    {"field cut to its width", "fields cut to their width"},
    {"long field line", "long field lines"},
    {"value stored otherwise", "values stored otherwise"},
    {"line with a control character", "lines with a control character"},
};

struct Tally {
    unsigned long counts[kChangeKinds] = {};
    unsigned long long leftOut = 0;  // bytes of lines a text cut left out
    void add(const Tally& other) {
        for (size_t i = 0; i < kChangeKinds; ++i) counts[i] += other.counts[i];
        leftOut += other.leftOut;
    }
};

// "1 text cut, 40 split lines" for the kinds counted, data losing ones first.
std::string tallyText(const Tally& tally) {
    std::string text;
    for (size_t i = 0; i < kChangeKinds; ++i) {
        if (tally.counts[i] == 0 || static_cast<Change>(i) == Change::Control) continue;
        if (!text.empty()) text += ", ";
        text += grouped(tally.counts[i]) + " " + (tally.counts[i] == 1 ? kChangeNames[i].one : kChangeNames[i].many);
        if (static_cast<Change>(i) == Change::TextCut) text += " (" + grouped(tally.leftOut) + " bytes left out)";
    }
    return text;
}

// A listing line that keeps to its columns (counted as bytes, which a character never has
// fewer of): broken at a space that fits, onto lines indented by indent; a word longer than a
// line is broken between characters.
void putListLine(Writer& out, const std::string& first, const std::string& indent) {
    std::string rest = first;
    while (rest.size() > kListWidth) {
        // After a comma where one fits, so that counts stay whole.
        size_t cut = rest.rfind(", ", kListWidth - 1);
        cut = cut != std::string::npos && cut > indent.size() ? cut + 1 : rest.rfind(' ', kListWidth);
        if (cut == std::string::npos || cut <= indent.size()) {
            cut = kListWidth;
            while (cut > 0 && (static_cast<uint8_t>(rest[cut]) & 0xC0) == 0x80) --cut;
        }
        out.put(rest.data(), cut);
        out.put('\n');
        rest = indent + rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
    }
    out.put(rest);
    out.put('\n');
}

// A line as it stands in the file, up to its carriage return: the reader drops the line feed
// that opens a line and the byte after the carriage return, and a Ctrl-Z ends the data.
struct RawLine {
    size_t length = 0;   // characters, zero bytes included
    bool ended = false;  // its carriage return was read
    bool zero = false;   // it holds a zero byte
};
RawLine rawLine(const std::string& consumed) {
    const size_t begin = !consumed.empty() && consumed[0] == '\n' ? 1 : 0;
    size_t end = begin;
    bool zero = false;
    while (end < consumed.size() && consumed[end] != '\r' && static_cast<uint8_t>(consumed[end]) != kCtrlZ) {
        zero = zero || consumed[end] == '\0';
        ++end;
    }
    return {end - begin, end < consumed.size() && consumed[end] == '\r', zero};
}

// The first characters of a field line as a listing shows them.
std::string shown(const std::string& line) {
    return shownText(reinterpret_cast<const uint8_t*>(line.data()), std::min(line.size(), kShownLineText));
}

// The number a line holds when it is only that (blanks, a sign, digits, blanks): false for any
// other line and for numbers too large to matter here.
bool exactNumber(const char* line, long long* value) {
    while (*line == ' ' || (*line >= '\t' && *line <= '\r')) ++line;
    const bool negative = *line == '-';
    if (*line == '+' || *line == '-') ++line;
    if (*line < '0' || *line > '9') return false;
    long long n = 0;
    for (; *line >= '0' && *line <= '9'; ++line) {
        n = n * 10 + (*line - '0');
        if (n > (1ll << 40)) return false;
    }
    // Blanks behind the digits change nothing the conversion reads.
    while (*line == ' ' || (*line >= '\t' && *line <= '\r')) ++line;
    if (*line != '\0') return false;
    *value = negative ? -n : n;
    return true;
}

class RecordWatcher : public ExportWatcher {
public:
    RecordWatcher(Look& look, const char* path, const TextReader& reader, ByteReader& raw)
        : look_(look), path_(path), reader_(reader), raw_(raw) {}

    void begin(unsigned long record, uint32_t offset) {
        record_ = record;
        offset_ = offset;
        linesSeen_ = 0;
        textLines_ = 0;
        textEnded_ = 0;
        ended_ = false;
        newLine_ = true;
        textAt_ = 0;
        events_.clear();
        tally_ = Tally{};
        where_ = Where{"record", static_cast<long long>(record)};
        if (raw_.offset() < offset) raw_.skip(offset - raw_.offset());
    }

    void fieldLine(int line, const char* text) override {
        const uint64_t at = raw_.offset();
        const RawLine raw = rawLine(consumed());
        linesSeen_ = line;
        fields_[line - 1] = text;
        if (line == kNumberLine && !hasDigit(text))
            look_.findings.note(where_, offset_, "line 4 holds no message number (it reads as 0)");
        const size_t kept = fields_[line - 1].size();
        // The lines copied into a fixed field are cut to its width, the others to a field line's.
        const auto index = static_cast<size_t>(line - 1);
        const int16_t width = kFieldWidths[index];
        if (width > 0) {
            const auto room = static_cast<size_t>(width);
            const size_t stored = kept < room ? kept : room;
            if (raw.zero && raw.length > stored && kept < room)
                add(Change::ZeroByte, at, "zero byte ends %s at character %zu: %zu character%s lost",
                    kFieldNames[index], kept + 1, raw.length - kept, raw.length - kept == 1 ? "" : "s");
            else if (raw.length > stored)
                add(Change::FieldCut, at, "cut: %s, %zu characters, to %d", kFieldNames[index], raw.length, width);
        } else if (raw.length > kFieldKept) {
            add(Change::LongLine, at, "cut: field line %d, %zu characters, to %zu", line, raw.length, kFieldKept);
        }
        if (line == kTagLine && look_.mode == Mode::Json) openJson();
    }
    void textLine(const char* text) override {
        const uint64_t at = raw_.offset();
        const RawLine raw = rawLine(consumed());
        const size_t kept = std::strlen(text);
        if (newLine_) {
            ++textLines_;
            lineCharacters_ = 0;
            linePieces_ = 0;
            lineEnds_ = 0;
            lineStart_ = at;
            lineTextAt_ = textAt_;
            controlSeen_ = false;
        }
        ++linePieces_;
        if (json_) json_->itemText(reinterpret_cast<const uint8_t*>(text), kept);
        if (raw.zero && raw.length > kept)
            addAt(Change::ZeroByte, at, textAt_, "zero byte ends text line %lu at character %zu: %zu character%s lost",
                  textLines_, lineCharacters_ + kept + 1, raw.length - kept, raw.length - kept == 1 ? "" : "s");
        for (size_t i = 0; i < kept; ++i) {
            const auto c = static_cast<uint8_t>(text[i]);
            if (c == kTextLineEnd) ++lineEnds_;
            if (c < ' ' && !controlSeen_) {
                controlSeen_ = true;
                addAt(Change::Control, at, textAt_, "text line %lu holds a control character (0x%02X)", textLines_,
                      unsigned{c});
            }
        }
        lineCharacters_ += raw.length;
        textAt_ += kept + 1;
        newLine_ = raw.ended;
        if (!raw.ended) return;
        if (linePieces_ > 1)
            addAt(Change::Split, lineStart_, lineTextAt_, "split: text line %lu, %zu characters, into %u lines",
                  textLines_, lineCharacters_, linePieces_);
        if (lineEnds_ > 0)
            addAt(Change::LineEnd, lineStart_, lineTextAt_, "line end: text line %lu is broken at %u byte%s 0xE3",
                  textLines_, lineEnds_, lineEnds_ == 1 ? "" : "s");
    }
    void fieldCut(int, uint32_t, uint32_t) override {}  // worked out from the line as it stands
    void lineSplit(uint32_t) override {}                // likewise
    void textCut(uint16_t kept, uint32_t leftOut) override {
        // What the lines behind the cut would have done does not happen.
        std::erase_if(events_, [&](const Event& e) {
            if (e.textAt < kept) return false;
            --tally_.counts[static_cast<size_t>(e.kind)];
            return true;
        });
        tally_.leftOut += leftOut;
        addAt(Change::TextCut, offset_, 0, "cut: the text to %u bytes, %lu bytes of lines left out", unsigned{kept},
              static_cast<unsigned long>(leftOut));
    }
    void textEnded(int16_t readResult) override { textEnded_ = readResult; }
    void recordsEnd(const TextReader* reader, RecordsEnd why, int16_t readResult) override {
        ended_ = true;
        closeJson();
        if (outcomeHasFailed()) return;  // a read given up on: the look ends unjudged
        const bool endOfData = (reader->flags & kTextEndOfData) != 0;
        const unsigned long stop = textOffset(reader);
        Findings& f = look_.findings;
        switch (why) {
        case RecordsEnd::FieldLine:
            // The records end where the data ends, also at a Ctrl-Z that starts a fill, which the
            // reader gives as an empty last line: nothing of a further record was read.
            if (linesSeen_ == 0 && endOfData && (readResult == -1 || endMarkAt(path_, offset_))) return;
            if (readResult == 1)
                f.error(where_, offset_, "malformed: the data ends inside field line %d (stops at byte %lu)",
                        linesSeen_ + 1, stop);
            else
                f.error(where_, offset_, "malformed: the data ends after %d of its 11 field lines", linesSeen_);
            break;
        case RecordsEnd::NoTextTag:
            f.error(where_, offset_, "malformed: line 11 is not \"TEXT:\" (stops at byte %lu)", stop);
            break;
        case RecordsEnd::NoText:
            if (textEnded_ == 0)
                f.error(where_, offset_, "malformed: a record without text (stops at byte %lu)", stop);
            else
                f.error(where_, offset_, "malformed: the data ends before its first text line");
            break;
        case RecordsEnd::ReadFailed: f.error(where_, offset_, "a read failed in its text (byte %lu)", stop); break;
        }
        const int64_t size = raw_.size();
        notReached_ = size > offset_ ? static_cast<unsigned long long>(size) - offset_ : 0;
        if (look_.mode == Mode::List)
            look_.out.format("%sthe conversion writes no message from here on (%s bytes)\n", kEventIndent,
                             grouped(notReached_).c_str());
    }

    // The record became a message: the conversion would write it.
    void written(int32_t number, const uint8_t* message) {
        closeJson();
        if (textEnded_ == 1) {
            const RawLine lost = rawLine(consumed());
            // Short enough that a check's line keeps the count within its 100 columns.
            addAt(Change::Unclosed, offset_, 0, "no end line: text line %lu (%zu character%s) is left out",
                  textLines_ + (newLine_ ? 1 : 0), lost.length, lost.length == 1 ? "" : "s");
        } else if (textEnded_ != 0) {
            addAt(Change::Unclosed, offset_, 0, "no end line: the data ends inside its text");
        }
        noteStored(message);
        std::stable_partition(events_.begin(), events_.end(), [](const Event& e) { return losesData(e.kind); });
        if (look_.mode == Mode::List) listRow(number, message);
        report();
        total_.add(tally_);
    }

    bool ended() const { return ended_; }
    // The reading failed inside a record: its JSON object is closed as far as it came.
    void abandon() { closeJson(); }
    const Tally& total() const { return total_; }
    unsigned long long notReached() const { return notReached_; }

private:
    struct Event {
        Change kind;
        uint64_t offset;  // the byte of the file it is about
        size_t textAt;    // where in the message text its line starts
        std::string text;
    };

    // The bytes the line reader took since the last look, as they stand in the file.
    const std::string& consumed() {
        const uint32_t to = textOffset(&reader_);
        const uint64_t from = raw_.offset();
        bytes_.clear();
        if (to > from) {
            bytes_.resize(to - from);
            bytes_.resize(raw_.read(reinterpret_cast<uint8_t*>(bytes_.data()), static_cast<uint32_t>(to - from)));
        }
        return bytes_;
    }

    void add(Change kind, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5))) {
        va_list args;
        va_start(args, format);
        addFormatted(kind, offset, 0, format, args);
        va_end(args);
    }
    void addAt(Change kind, uint64_t offset, size_t textAt, const char* format, ...)
        __attribute__((format(printf, 5, 6))) {
        va_list args;
        va_start(args, format);
        addFormatted(kind, offset, textAt, format, args);
        va_end(args);
    }
    void addFormatted(Change kind, uint64_t offset, size_t textAt, const char* format, va_list args) {
        char text[200];
        std::vsnprintf(text, sizeof text, format, args);
        events_.push_back({kind, offset, textAt, text});
        ++tally_.counts[static_cast<size_t>(kind)];
    }

    // The numbers and the date as the message stores them, where that is not what the line says.
    void noteStored(const uint8_t* message) {
        for (int line : {kNumberLine, kSecondLine}) {
            const std::string& text = fields_[line - 1];
            const msg::Field& field = msg::kFieldLines[static_cast<size_t>(line - 1)].field;
            const auto stored = static_cast<long long>(mbfSingleValue(message + field.offset));
            long long value = 0;
            if (exactNumber(text.c_str(), &value) && value == stored) continue;
            add(Change::Stored, offset_, "stored: line %d \"%s%s\" as %s %lld", line, shown(text).c_str(),
                text.size() > kShownLineText ? "..." : "", line == kNumberLine ? "message number" : "number", stored);
        }
        const std::string& date = fields_[kDateLine - 1];
        if (date.size() <= kDateDash2 || date[kDateDash1] != '-' || date[kDateDash2] != '-')
            add(Change::Stored, offset_, "stored: date \"%s\" as \"%s\"", shown(date).c_str(),
                shownText(message + msg::kDate.offset, msg::kDate.width).c_str());
    }

    // The record's changes: in a listing up to a number that keeps it short, the rest counted;
    // in a check every one, those that lose data as errors.
    void report() {
        Findings& f = look_.findings;
        unsigned long shown = 0;
        unsigned long held = 0;  // changes a listing leaves out, counted
        Tally rest;
        for (const Event& e : events_) {
            const bool oddity = e.kind == Change::Control;
            if (look_.mode == Mode::List && (oddity || shown == kShownEvents)) {
                if (!oddity) {
                    ++held;
                    ++rest.counts[static_cast<size_t>(e.kind)];
                }
                if (oddity) f.noteOf(kChangeNames[static_cast<size_t>(e.kind)].one, where_, e.offset, e.text.c_str());
                continue;
            }
            ++shown;
            const char* rule = kChangeNames[static_cast<size_t>(e.kind)].one;
            if (losesData(e.kind)) {
                f.errorOf(rule, where_, e.offset, e.text.c_str());
            } else {
                if (look_.mode == Mode::List) putListLine(look_.out, kEventIndent + e.text, kContinuedIndent);
                f.noteOf(rule, where_, e.offset, e.text.c_str());
            }
        }
        if (held == 0) return;
        putListLine(look_.out,
                    std::string(kEventIndent) + "and " + grouped(held) + " more in this record: " + tallyText(rest),
                    kContinuedIndent);
    }

    void openJson() {
        json_.emplace(look_.out);
        json_->integer("record", static_cast<long long>(record_));
        json_->integer("offset", offset_);
        for (size_t i = 0; i < kLineCount; ++i) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(fields_[i].data());
            const int number = static_cast<int>(i) + 1;
            if (number == kNumberLine || number == kSecondLine)
                json_->integer(kLineNames[i], textToLong(fields_[i].c_str()));
            else
                json_->text(kLineNames[i], bytes, fields_[i].size());
        }
        json_->beginList("text");
    }
    void closeJson() {
        if (!json_) return;
        json_->endList();
        json_.reset();
    }

    void listRow(int32_t, const uint8_t* message) {
        Writer& out = look_.out;
        // The number as the base stores it.
        const auto stored = static_cast<long>(mbfSingleValue(message + msg::kMessageNumber.offset));
        out.format("%8lu %11ld ", record_, stored);
        putShown(out, message + msg::kStatus.offset, msg::kStatus.width);
        // A record number wider than its column takes its room from the first text.
        size_t beyond = columnsBeyond(record_, kRecordColumn);
        for (int line = 0; line < 3; ++line) {
            out.put(' ');
            putShown(out, reinterpret_cast<const uint8_t*>(fields_[line].data()), fields_[line].size(),
                     kTextColumn - beyond);
            beyond = 0;
        }
        out.format(" %3u\n", unsigned{message[msg::kBlockCount.offset]});
    }

    Look& look_;
    const char* path_;
    const TextReader& reader_;
    ByteReader& raw_;
    unsigned long record_ = 0;
    uint32_t offset_ = 0;
    Where where_{"record"};
    int linesSeen_ = 0;
    unsigned long textLines_ = 0;  // the export's own lines, a long one counted once
    int16_t textEnded_ = 0;
    bool ended_ = false;
    // The text line being read: it goes on in the next piece until its carriage return.
    bool newLine_ = true;
    size_t lineCharacters_ = 0;
    unsigned linePieces_ = 0;
    unsigned lineEnds_ = 0;
    uint64_t lineStart_ = 0;
    size_t lineTextAt_ = 0;
    bool controlSeen_ = false;
    size_t textAt_ = 0;  // bytes of message text so far
    std::string fields_[kLineCount];
    std::string bytes_;
    std::vector<Event> events_;
    Tally tally_;
    Tally total_;
    unsigned long long notReached_ = 0;
    std::optional<JsonLine> json_;
};

}  // namespace

// raw reads the lines as they stand in the file, beside the conversion's reading of them: what
// it leaves out of a line (behind a zero byte) shows only there.
void lookAtWcExport(const char* path, ByteReader& raw, Look& look) {
    TextReader reader;
    std::unique_ptr<MessageBase> base(new (std::nothrow) MessageBase());
    if (!base || textOpen(path, plat::kModeReadDenyNone, &reader) != 0) {
        look.unreadable = true;
        return;
    }
    if (look.mode == Mode::List)
        look.out.format("%8s %11s %s %-16s %-16s %-16s %s\n", "Record", "Msg#", "S", msg::kLineText1.name,
                        msg::kLineText2.name, msg::kLineText3.name, "Blk");

    RecordWatcher watcher(look, path, reader, raw);
    msgLogWatch(&watcher);
    unsigned long written = 0;
    int32_t previous = 0;
    for (unsigned long record = 1;; ++record) {
        const uint32_t recordStart = textOffset(&reader);
        watcher.begin(record, recordStart);
        int32_t number = 0;
        const bool read = readExportRecord(&reader, base.get(), &number) == 1;
        if (outcomeHasFailed()) {
            watcher.abandon();
            look.unreadable = true;
            break;
        }
        if (!read) break;
        if (look.mode == Mode::Check && written > 0 && number <= previous) {
            const Where where{"record", static_cast<long long>(record)};
            look.findings.note(where, recordStart, "message number %ld does not increase (after %ld)",
                               static_cast<long>(number), static_cast<long>(previous));
        }
        watcher.written(number, base->message());
        previous = number;
        ++written;
    }
    msgLogWatch(nullptr);
    const uint32_t stop = textOffset(&reader);
    textClose(&reader);
    if (look.mode != Mode::List || look.unreadable) return;
    look.out.format("%lu message%s to write; reading stops at byte %lu\n", written, written == 1 ? "" : "s",
                    static_cast<unsigned long>(stop));
    const std::string total = tallyText(watcher.total());
    if (!total.empty()) putListLine(look.out, "in all: " + total, "  ");
    if (watcher.notReached() > 0)
        look.out.format("not reached: %s bytes after the records end\n", grouped(watcher.notReached()).c_str());
}
