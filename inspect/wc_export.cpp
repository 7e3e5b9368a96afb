// The export file, read record by record with the message conversion's own reading: the lines,
// the message each record becomes, every line it splits or cuts and where the records end.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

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

constexpr int kFieldLines = 11;
constexpr int kTagLine = 11;
constexpr int kNumberLine = 4;
constexpr size_t kTextColumn = 16;
constexpr size_t kRecordColumn = 8;
constexpr unsigned long kShownEvents = 20;

// The JSON names of the field lines: those of the header fields they become, and for the
// lines that become no field of their own, what they say.
constexpr const char* kLineNames[kFieldLines] = {"lineText1", "lineText2",     "lineText3", "messageNumber",
                                                 "secondNumber", "date", "time", "status", "flag", "echo",
                                                 "textTag"};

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

class RecordWatcher : public ExportWatcher {
public:
    RecordWatcher(Look& look, const char* path) : look_(look), path_(path) {}

    void begin(unsigned long record, uint32_t offset) {
        record_ = record;
        offset_ = offset;
        linesSeen_ = 0;
        textLines_ = 0;
        textEnded_ = 0;
        ended_ = false;
        controlNoted_ = false;
        events_.clear();
        eventCount_ = 0;
        where_ = Where{"record", static_cast<long long>(record)};
    }

    void fieldLine(int line, const char* text) override {
        linesSeen_ = line;
        fields_[line - 1] = text;
        if (line == kNumberLine && !hasDigit(text))
            look_.findings.note(where_, offset_, "line 4 holds no message number (it reads as 0)");
        if (line == kTagLine && look_.mode == Mode::Json) openJson();
    }
    void textLine(const char* text) override {
        ++textLines_;
        const size_t length = std::strlen(text);
        if (json_) json_->itemText(reinterpret_cast<const uint8_t*>(text), length);
        if (!controlNoted_) {
            for (size_t i = 0; i < length; ++i) {
                if (static_cast<uint8_t>(text[i]) < ' ') {
                    look_.findings.note(where_, offset_, "text line %lu holds a control character (0x%02X)",
                                        textLines_, unsigned{static_cast<uint8_t>(text[i])});
                    controlNoted_ = true;
                    break;
                }
            }
        }
    }
    void fieldCut(int line, uint32_t length, uint32_t kept) override {
        event("cut: field line %d, %lu characters, to %lu", line, static_cast<unsigned long>(length),
              static_cast<unsigned long>(kept));
    }
    void lineSplit(uint32_t kept) override {
        event("split: text line %lu after %lu characters", textLines_, static_cast<unsigned long>(kept));
    }
    void textCut(uint16_t kept, uint32_t leftOut) override {
        event("cut: the text to %u bytes, %lu bytes of lines left out", unsigned{kept},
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
        if (look_.mode == Mode::List) look_.out.put("         the conversion writes no message from here on\n");
    }

    // The record became a message: the conversion would write it.
    void written(int32_t number, const uint8_t* message) {
        closeJson();
        if (textEnded_ != 0)
            look_.findings.error(where_, offset_, "not closed by its end line: the data ends inside its text");
        if (look_.mode == Mode::List) listRow(number, message);
    }

    bool ended() const { return ended_; }
    // The reading failed inside a record: its JSON object is closed as far as it came.
    void abandon() { closeJson(); }

private:
    // A record's decisions, shown up to a number that keeps memory flat whatever the record
    // holds; the rest are counted.
    void event(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (++eventCount_ > kShownEvents) return;
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        events_ += "         ";
        events_ += text;
        events_ += '\n';
    }

    void openJson() {
        json_.emplace(look_.out);
        json_->integer("record", static_cast<long long>(record_));
        json_->integer("offset", offset_);
        for (int i = 0; i < kFieldLines; ++i) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(fields_[i].data());
            if (i + 1 == kNumberLine || i + 1 == kNumberLine + 1)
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

    void listRow(int32_t number, const uint8_t* message) {
        Writer& out = look_.out;
        out.format("%8lu %11ld ", record_, static_cast<long>(number));
        putShown(out, message + kMsgStatus, 1);
        // A record number wider than its column takes its room from the first text.
        size_t beyond = columnsBeyond(record_, kRecordColumn);
        for (int line = 0; line < 3; ++line) {
            out.put(' ');
            putShown(out, reinterpret_cast<const uint8_t*>(fields_[line].data()), fields_[line].size(),
                     kTextColumn - beyond);
            beyond = 0;
        }
        out.format(" %3u\n", unsigned{message[kMsgBlockCount]});
        out.put(events_);
        if (eventCount_ > kShownEvents)
            out.format("         and %lu more splits and cuts in this record\n", eventCount_ - kShownEvents);
    }

    Look& look_;
    const char* path_;
    unsigned long record_ = 0;
    uint32_t offset_ = 0;
    Where where_{"record"};
    int linesSeen_ = 0;
    unsigned long textLines_ = 0;
    int16_t textEnded_ = 0;
    bool ended_ = false;
    bool controlNoted_ = false;
    std::string fields_[kFieldLines];
    std::string events_;
    unsigned long eventCount_ = 0;
    std::optional<JsonLine> json_;
};

}  // namespace

void lookAtWcExport(const char* path, Look& look) {
    TextReader reader;
    std::unique_ptr<MessageBase> base(new (std::nothrow) MessageBase());
    if (!base || textOpen(path, plat::kModeReadDenyNone, &reader) != 0) {
        look.unreadable = true;
        return;
    }
    if (look.mode == Mode::List)
        look.out.format("%8s %11s %s %-16s %-16s %-16s %s\n", "Record", "Msg#", "S", "To", "From", "Subject", "Blk");

    RecordWatcher watcher(look, path);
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
    if (look.mode == Mode::List && !look.unreadable)
        look.out.format("%lu message%s to write; reading stops at byte %lu\n", written, written == 1 ? "" : "s",
                        static_cast<unsigned long>(stop));
}
