// The conversion log of the ZANTEX_LOG setting: a plain-text account of every conversion,
// appended to the file the setting names, one line per event, each line starting with the
// local date and time ("2026-12-22 05:40:01 "). Lines end in a line feed only: the log is a
// Linux file for the operator's tools, not a DOS text file. Without the setting every call
// here is one test of a flag. A log that cannot be opened or written is reported once on
// standard error, and the rest of the run goes on without it.
#pragma once
#include <cstddef>
#include <string>

namespace convlog_detail {
// Hidden: the test of the flag is one instruction, not a load of its address first.
extern bool enabled __attribute__((visibility("hidden")));
}  // namespace convlog_detail

// Reads ZANTEX_LOG once, at start-up.
void convlogLoad();
// Points the log at path, or turns it off with nullptr; a new log may warn again (tests).
void convlogSet(const char* path);
inline bool convlogOn() { return convlog_detail::enabled; }

// A switch's header line, until it is written in front of the switch's first event; each
// switch's run (run/switch_run.h) has a new one.
struct LogHeader {
    std::string text;
    bool pending = false;
};

// A switch starts (its keyword, such as "USERS"): its header line (switch, parameters as typed and every path noted by
// convlogPath before the first event) is written in front of the run's first event.
void convlogBegin(const char* switchName, const char* parameters);
// A path parameter as typed and the host path it stands for (nullptr: refused as ambiguous).
void convlogPath(const char* label, const std::string& typed, const char* host);
// One event line, printf-style.
void convlogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a refusal or failure message exactly as conPrintf does, logs each of its non-empty
// lines as printed, and marks the running switch as failed.
void convlogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The switch has ended: everything noted is written out.
void convlogEnd();

// Bytes of a record (names, lines of an export file) for a log line: control characters and
// bytes above 127 (code page 437 letters) as \xNN, so the log stays plain ASCII text.
std::string convlogRecordText(const void* bytes, size_t length);
