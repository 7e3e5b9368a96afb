/*
 * Collects stamped log lines in one pending buffer and hands them to the log file service when the
 * buffer reaches 8192 bytes or a switch ends. convlogBegin and convlogPath build up the running
 * switch's header, which writeLine puts ahead of the first event; convlogEnd writes it for a
 * switch that had none. The header belongs to switchRun(), while the path and the buffer outlast a
 * switch. A failed append clears the enabled flag, so later events are dropped, though
 * convlogMessage still prints and marks the failure.
 */
#include "run/convlog.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/output.h"
#include "platform/platform.h"
#include "run/outcome.h"
#include "run/switch_run.h"

namespace convlog_detail {
bool enabled = false;
}

namespace {

constexpr size_t kFlushSize = 8192;
constexpr size_t kStampRoom = 32;

// The program's log: the running switch's header is its run's.
struct LogState {
    std::string path;
    std::string pending;  // lines not yet appended
    bool warned = false;
};

LogState& state() {
    static LogState s;
    return s;
}

// vsnprintf into a string of the full length, never cut; false when the format fails.
bool formatted(std::string& text, const char* format, va_list arguments) {
    char small[512];
    // The first vsnprintf uses up arguments, so the second pass for a long text needs its own
    // copy.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    // A length of 511 still fits with its terminator; from 512 on the text is formatted again into
    // length + 1 bytes.
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else if (length >= 0) {
        std::vector<char> large(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text.assign(large.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return length >= 0;
}

// Control characters of a printed text would break the line structure.
void appendText(std::string& out, const char* bytes, size_t length, bool asciiOnly) {
    for (size_t i = 0; i < length; ++i) {
        // Taken as unsigned, so that a byte above 127 is escaped with two hex digits (E1) and not
        // sign-extended.
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (asciiOnly ? !plat::isPrintableAscii(c) : !plat::isPrintable(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
}

void stamp(std::string& out) {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    auto& clock = plat::clock();
    clock.date(year, month, day);
    clock.timeOfDay(hours, minutes, seconds, hundredths);
    // The date is read again so that a line written over midnight is not stamped a day early.
    uint16_t year2 = 0;
    uint8_t month2 = 0, day2 = 0;
    clock.date(year2, month2, day2);
    // A changed date leaves it open on which side of midnight the time was read, so the time is
    // read again to match.
    if (year2 != year || month2 != month || day2 != day) {
        year = year2, month = month2, day = day2;
        clock.timeOfDay(hours, minutes, seconds, hundredths);
    }
    char text[kStampRoom];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u ", unsigned{year}, unsigned{month}, unsigned{day},
                  unsigned{hours}, unsigned{minutes}, unsigned{seconds});
    out += text;
}

void flush() {
    LogState& s = state();
    if (s.pending.empty()) return;
    const bool written = plat::logFile().append(s.path.c_str(), s.pending.data(), s.pending.size());
    // Cleared whether or not the append worked: lines that failed are dropped, not tried again.
    s.pending.clear();
    if (written) return;
    // Told once; the conversion goes on without the log for the rest of the run.
    if (!s.warned) {
        s.warned = true;
        const std::string text = "conversion log (" + s.path + ") cannot be written; going on without it";
        plat::logFile().warn(text.c_str());
    }
    convlog_detail::enabled = false;
}

// The switch's header line goes out before its first line, or at its end if it had none.
void putPendingHeader(LogState& s) {
    LogHeader& header = switchRun().logHeader;
    if (!header.pending) return;
    header.pending = false;
    // The header carries the time it is written, not the time of convlogBegin.
    stamp(s.pending);
    s.pending += header.text;
    s.pending += '\n';
}

void writeLine(const std::string& text) {
    LogState& s = state();
    putPendingHeader(s);
    stamp(s.pending);
    s.pending += text;
    s.pending += '\n';
    // Tested only after a whole line is in, so no line is split between two appends.
    if (s.pending.size() >= kFlushSize) flush();
}

}  // namespace

void convlogLoad() { convlogSet(plat::process().environment("ZANTEX_LOG")); }

void convlogSet(const char* path) {
    LogState& s = state();
    // Lines still pending for the former path are dropped here, not written.
    s = LogState{};
    // An empty path turns the log off just as nullptr does.
    convlog_detail::enabled = path != nullptr && *path != '\0';
    if (convlog_detail::enabled) s.path = path;
}

void convlogBegin(const char* switchName, const char* parameters) {
    if (!convlogOn()) return;
    LogHeader& header = switchRun().logHeader;
    header.text = std::string("/") + switchName;
    header.text += " parameters \"";
    appendText(header.text, parameters, std::strlen(parameters), false);
    header.text += '"';
    header.pending = true;
}

void convlogPath(const char* label, const std::string& typed, const char* host) {
    if (!convlogOn()) return;
    LogHeader& header = switchRun().logHeader;
    std::string part = std::string(", ") + label + " \"";
    appendText(part, typed.data(), typed.size(), false);
    part += '"';
    if (host == nullptr) {
        part += " ambiguous";
    } else if (typed != host) {
        part += " = ";
        appendText(part, host, std::strlen(host), false);
    }
    if (header.pending) {
        header.text += part;
    } else {
        // The header has already gone out, so the path gets its own line; with the label "from",
        // dropping the comma turns ', from "X"' into 'path from "X"'.
        writeLine("path" + part.substr(1));
    }
}

void convlogEvent(const char* format, ...) {
    if (!convlogOn()) return;
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    formatted(text, format, arguments);
    va_end(arguments);
    std::string line;
    // Escaped after formatting, so that line feeds brought in by the arguments cannot start a
    // second line either.
    appendText(line, text.data(), text.size(), false);
    writeLine(line);
}

void convlogMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    const bool ok = formatted(text, format, arguments);
    va_end(arguments);
    // Comes before the checks below, so the switch counts as failed even when the format fails or
    // the log is off.
    outcomeFailed();
    // conPrintf prints nothing for a format that fails.
    if (!ok) return;
    // Passed through "%s", since a percent sign in the finished text must not be read as a format
    // again.
    conPrintf("%s", text.c_str());
    if (!convlogOn()) return;
    size_t start = 0;
    // "A\n\nB\n" gives "message: A" and "message: B": the empty piece between them is skipped, and
    // a last line without a line feed is still logged.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            std::string line = "message: ";
            appendText(line, text.data() + start, end - start, false);
            writeLine(line);
        }
        start = end + 1;
    }
}

void convlogEnd() {
    if (!convlogOn()) return;
    LogState& s = state();
    putPendingHeader(s);
    switchRun().logHeader.text.clear();
    flush();
}

std::string convlogRecordText(const void* bytes, size_t length) {
    std::string out;
    appendText(out, static_cast<const char*>(bytes), length, true);
    return out;
}
