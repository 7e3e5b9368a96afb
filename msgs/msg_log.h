// The message conversion's account in the conversion log: every message written, every line
// split or cut, where the export records ended and why, the counts stored. Nothing when the
// log is off.
#pragma once
#include <cstdint>
#include <string>

#include "fileio/textreader.h"
#include "run/convlog.h"

enum class RecordsEnd : uint8_t {
    FieldLine,   // a field line could not be read (readResult says why)
    NoTextTag,   // line 11 is not "TEXT:"
    NoText,      // no text line before the end line or the end of the data
    ReadFailed,  // a read of the record's text lines was given up on
};

// Someone who wants to see, record by record, what the reading of the export records meets:
// the lines as read and the decisions the conversion log records. The inspector's preview
// watches the conversion's own reading this way.
class ExportWatcher {
public:
    virtual ~ExportWatcher() = default;
    virtual void fieldLine(int line, const char* text) = 0;  // line 1..11, its kept characters
    virtual void textLine(const char* text) = 0;             // every text line read, kept or not
    virtual void fieldCut(int line, uint32_t length, uint32_t kept) = 0;
    virtual void lineSplit(uint32_t kept) = 0;
    virtual void textCut(uint16_t kept, uint32_t leftOut) = 0;
    virtual void textEnded(int16_t readResult) = 0;
    virtual void recordsEnd(const TextReader* reader, RecordsEnd why, int16_t readResult) = 0;
};

namespace msglog_detail {
// Hidden: the test for a watcher, made for every line, is one instruction.
extern ExportWatcher* watcher __attribute__((visibility("hidden")));
void textEnded(int16_t readResult);
void recordRead(const TextReader* reader, uint16_t textBytes);
void written(int32_t number, uint8_t blockCount);
}  // namespace msglog_detail

// Watches the reading from now on (nullptr: nobody watches).
void msgLogWatch(ExportWatcher* watcher);
inline bool msgLogWatched() { return msglog_detail::watcher != nullptr; }
inline void msgLogFieldLine(int line, const char* text) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->fieldLine(line, text);
}
inline void msgLogTextLine(const char* text) {
    if (msglog_detail::watcher != nullptr) msglog_detail::watcher->textLine(text);
}

// A run's records begin.
void msgLogStart();
// The export tool's command line, the WCHOME it got, its exit status and, when that is not 0,
// the last line it wrote on standard error.
void msgLogTool(const char* assignment, const char* commandLine, int status, const std::string& lastErrorLine);
// Field line (1..11) of the record being read was longer than a field line holds.
void msgLogFieldCut(int line, uint32_t length, uint32_t kept);
// A text line was split at the reader's limit (the rest follows as a line of its own).
void msgLogLineSplit(uint32_t kept);
// The text did not fit the message: kept bytes stay, the lines of leftOut bytes are dropped.
void msgLogTextCut(uint16_t kept, uint32_t leftOut);
// The per-message calls are inline: they come for every message, and mostly nobody listens.
// The text lines ended with readResult (0 for the end line).
inline void msgLogTextEnded(int16_t readResult) {
    if (msglog_detail::watcher != nullptr || convlogOn()) msglog_detail::textEnded(readResult);
}
// A record was read whole; the reader stands behind it.
inline void msgLogRecordRead(const TextReader* reader, uint16_t textBytes) {
    if (convlogOn()) msglog_detail::recordRead(reader, textBytes);
}
// The records end at the record being read. readResult: the failed read's result (FieldLine).
void msgLogRecordsEnd(const TextReader* reader, RecordsEnd why, int16_t readResult);
// The message just read was appended.
inline void msgLogWritten(int32_t number, uint8_t blockCount) {
    if (convlogOn()) msglog_detail::written(number, blockCount);
}
// The run's end: the counts, and whether they were stored in the header block.
void msgLogFinish(int32_t highest, int32_t lowest, int32_t written, bool stored);
