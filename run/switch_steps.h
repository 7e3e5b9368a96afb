// The steps every conversion switch takes before and around its own work: its parameter text
// split at ';', the source that must be there and the target that must not, each path mapped
// to its host path and noted in the conversion log, and the running count. A switch brings
// only its conversion; the refusals and the count look and read the same for all of them.
#pragma once
#include <charconv>
#include <cstdint>
#include <span>
#include <string>

#include "console/output.h"

// Splits text into parts.size() parts: each but the last ends at the next ';', the last takes
// the rest, further ';' included. false when a ';' is missing or any part is empty.
bool splitParameters(const char* text, std::span<std::string> parts);
// "Invalid parameters passed to SWITCH switch...\n(TEXT)\n", a refusal of the switch.
void refuseParameters(const char* switchName, const char* text);

// A path parameter: as typed, for the messages (and for a DOS program that is handed it), and
// the host path that the files are reached through.
struct SwitchPath {
    std::string typed;
    std::string host;
    bool clear = false;  // false: an ambiguous DOS path, refused as not existing
};
// label names the parameter in the conversion log ("source", "home", "target").
SwitchPath switchPath(const char* label, const std::string& typed);

// What the switch reads: a file, or a folder (one that cannot be made counts as there).
enum class SwitchSource { File, Folder };

// The source must be there and the target must not: false after the refusal is printed,
// "(%s) doesn't exist, conversion aborted...\n" or "(%s) already exists, conversion aborted...\n".
// An ambiguous target is refused as not existing rather than guessed.
bool sourceAndTargetReady(const SwitchPath& source, SwitchSource kind, const SwitchPath& target);
// "(%s) already exists, conversion aborted...\n": also when the target appeared after the check.
void refuseExisting(const SwitchPath& target);

// "Processing . . . " and the number of records so far, redrawn in place behind it.
class RunningCount {
public:
    RunningCount() = default;
    RunningCount(const RunningCount&) = delete;
    RunningCount& operator=(const RunningCount&) = delete;
    ~RunningCount() {
        if (count_.held) conReleaseCount(count_);
    }
    // Prints "Processing . . . " and notes the column behind it.
    void start();
    // The count over the previous one: it only grows, so no old digit remains.
    // Formatted here rather than through printf: it is redrawn for every record. The next
    // count mostly differs from the last one only in its last digit. A stream that holds the
    // count (plain output, where only its last value is ever seen) needs no call for it.
    void show(uint32_t count) {
        char& last = count_.digits[count_.length - 1];
        if (count == shown_ + 1 && last != '9') {
            ++last;
        } else {
            const auto end = std::to_chars(count_.digits, count_.digits + sizeof count_.digits, count).ptr;
            count_.length = static_cast<uint8_t>(end - count_.digits);
        }
        shown_ = count;
        if (!count_.held) conShowCount(count_);
    }
    // "\nFinished!\n\n": every record was taken.
    static void finished();

private:
    uint32_t shown_ = 0;     // the value of the digits
    plat::CountText count_;  // "0" until the first show
};
