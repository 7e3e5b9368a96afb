/*
 * Turns what the reading and appending of export records reports into lines of the conversion log,
 * and hands cuts, splits and endings to a watcher if one is set. The watcher is called before the
 * test for the log, so it hears of them with the log off too. One state block carries the run: its
 * record number labels the lines and goes up only when a message is reported written. A record's
 * calls therefore have to come in order: cuts and splits, the end of its text, the record read,
 * the message written.
 */
#include "msgs/msg_log.h"

#include <string>

#include "run/convlog.h"

namespace {

struct MsgLogState {
    uint32_t record = 1;     // number of the record being read, from 1
    uint32_t endOffset = 0;  // behind the last whole record
    uint16_t textBytes = 0;  // of the record read last
    int16_t textEnded = 0;   // how its text lines ended
    uint32_t splits = 0;
    uint32_t fieldCuts = 0;
    uint32_t textCuts = 0;
};

MsgLogState& state() {
    static MsgLogState s;
    return s;
}

unsigned long current() { return state().record; }

// Result 1 is tested first, so a line broken off by the end of the data is told as such even when
// the end-of-data flag is set too. Only without that flag is a read failure named.
const char* readEnd(const TextReader* reader, int16_t readResult) {
    if (readResult == 1) return "the data ended inside a line";
    if ((reader->flags & kTextEndOfData) != 0) return "end of data";
    return "a read failure given up on";
}

}  // namespace

namespace msglog_detail {
ExportWatcher* watcher = nullptr;
}

void msgLogWatch(ExportWatcher* watcher) { msglog_detail::watcher = watcher; }

void msgLogStart() {
    if (!convlogOn()) return;
    // Back to record 1 and totals of 0; without this the summary would add in the cuts and splits
    // of an earlier run.
    state() = MsgLogState{};
}

void msgLogTool(const char* assignment, const char* commandLine, int status, const std::string& lastErrorLine) {
    if (!convlogOn()) return;
    if (status == 0 || lastErrorLine.empty())
        convlogEvent("export tool: %s, command line \"%s\", exit status %d", assignment, commandLine, status);
    else
        convlogEvent("export tool: %s, command line \"%s\", exit status %d, its last line \"%s\"", assignment,
                     commandLine, status, lastErrorLine.c_str());
}

void msgLogFieldCut(int line, uint32_t length, uint32_t kept) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->fieldCut(line, length, kept);
    if (!convlogOn()) return;
    ++state().fieldCuts;
    convlogEvent("record %lu field line %d: %lu characters, cut to %lu", current(), line,
                 static_cast<unsigned long>(length), static_cast<unsigned long>(kept));
}

void msgLogLineSplit(uint32_t kept) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->lineSplit(kept);
    if (!convlogOn()) return;
    ++state().splits;
    convlogEvent("record %lu: long text line split after %lu characters", current(), static_cast<unsigned long>(kept));
}

void msgLogTextCut(uint16_t kept, uint32_t leftOut) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->textCut(kept, leftOut);
    if (!convlogOn()) return;
    ++state().textCuts;
    convlogEvent("record %lu: text cut to fit, %u bytes kept, %lu bytes of lines left out", current(), unsigned{kept},
                 static_cast<unsigned long>(leftOut));
}

// The result is kept because later calls need it: recordRead and msgLogRecordsEnd tell from it how
// the text stopped.
void msglog_detail::textEnded(int16_t readResult) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->textEnded(readResult);
    if (!convlogOn()) return;
    state().textEnded = readResult;
}

void msglog_detail::recordRead(const TextReader* reader, uint16_t textBytes) {
    MsgLogState& s = state();
    s.textBytes = textBytes;
    // Moves on only for a record read whole. If record 3 breaks off, this still holds the end of
    // record 2, which msgLogRecordsEnd reports beside the place where reading stopped.
    s.endOffset = textOffset(reader);
    if (s.textEnded != 0)
        convlogEvent("record %lu: %s before its end line; its text so far makes the message", current(),
                     readEnd(reader, s.textEnded));
}

void msgLogRecordsEnd(const TextReader* reader, RecordsEnd why, int16_t readResult) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->recordsEnd(reader, why, readResult);
    if (!convlogOn()) return;
    const MsgLogState& s = state();
    const char* reason = "";
    switch (why) {
    case RecordsEnd::FieldLine: reason = readEnd(reader, readResult); break;
    case RecordsEnd::NoTextTag: reason = "no \"TEXT:\" line"; break;
    // With textEnded 0 the end line came before a text line; otherwise the stored result, not
    // readResult, tells what cut the text short.
    case RecordsEnd::NoText: reason = s.textEnded == 0 ? "a record without text" : readEnd(reader, s.textEnded); break;
    case RecordsEnd::ReadFailed: reason = readEnd(reader, readResult); break;
    }
    convlogEvent("records ended at byte %lu of the export file, at record %lu: %s (reading stopped at byte %lu)",
                 static_cast<unsigned long>(s.endOffset), current(), reason,
                 static_cast<unsigned long>(textOffset(reader)));
}

void msglog_detail::written(int32_t number, uint8_t blockCount) {
    MsgLogState& s = state();
    convlogEvent("record %lu: message %ld written, %u blocks, %u text bytes", current(), static_cast<long>(number),
                 unsigned{blockCount}, unsigned{s.textBytes});
    // Counted up after the line is logged, so that line still bears this record's number. Clearing
    // textEnded keeps one record's early end from being told of the next.
    ++s.record;
    s.textEnded = 0;
}

void msgLogFinish(int32_t highest, int32_t lowest, int32_t written, bool stored) {
    if (!convlogOn()) return;
    const MsgLogState& s = state();
    if (stored) {
        convlogEvent("header counts stored: highest message %ld, lowest message %ld, message count %ld",
                     static_cast<long>(highest), static_cast<long>(lowest), static_cast<long>(written));
    } else {
        convlogEvent("header counts not stored");
    }
    // Written whether or not the counts were stored; the split and cut totals cover the whole run.
    convlogEvent("summary: %ld messages written, %lu long lines split, %lu field lines cut, %lu texts cut",
                 static_cast<long>(written), static_cast<unsigned long>(s.splits),
                 static_cast<unsigned long>(s.fieldCuts), static_cast<unsigned long>(s.textCuts));
}
