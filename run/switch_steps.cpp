/*
 * Checks a switch's parameters and paths before the conversion and reports refusals through
 * convlogMessage, which also marks the switch as failed. splitParameters cuts up the typed text,
 * and switchPath finds a path's host form and notes it in the log. sourceAndTargetReady then wants
 * a source that is there and a target that is not.
 */
#include "run/switch_steps.h"

#include <cstring>

#include "fileio/dospath.h"
#include "fileio/file.h"
#include "run/convlog.h"

namespace {

constexpr char kParameterSeparator = ';';

// Making the folder is the test: when that works it was not there, and it is removed again.
// A folder that cannot be made, for whatever reason, counts as there.
bool folderIsThere(const char* host) {
    if (fileMakeDir(host) != 0) return true;
    fileRemoveDir(host);
    return false;
}

bool isThere(const SwitchPath& path, SwitchSource kind) {
    if (!path.clear) return false;
    return kind == SwitchSource::File ? fileProbe(path.host.c_str()) != kProbeNoMatch
                                      : folderIsThere(path.host.c_str());
}

void refuseMissing(const SwitchPath& path) {
    convlogMessage("(%s) doesn't exist, conversion aborted...\n", path.typed.c_str());
}

}  // namespace

// With three parts, "A;B;C;D" gives A, B and "C;D": the last part takes the rest, separators
// included. "A;;C" and "A;B;" return false, with the parts before the empty one already filled.
bool splitParameters(const char* text, std::span<std::string> parts) {
    const char* start = text;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* separator = std::strchr(start, kParameterSeparator);
        if (separator == nullptr || separator == start) return false;
        parts[i].assign(start, separator);
        start = separator + 1;
    }
    if (parts.empty() || *start == '\0') return false;
    parts.back() = start;
    return true;
}

void refuseParameters(const char* switchName, const char* text) {
    convlogMessage("Invalid parameters passed to %s switch...\n(%s)\n", switchName, text);
}

SwitchPath switchPath(const char* label, const std::string& typed) {
    SwitchPath path;
    path.typed = typed;
    path.clear = dosHostPath(typed, &path.host);
    convlogPath(label, typed, path.clear ? path.host.c_str() : nullptr);
    return path;
}

bool sourceAndTargetReady(const SwitchPath& source, SwitchSource kind, const SwitchPath& target) {
    if (!isThere(source, kind)) {
        refuseMissing(source);
        return false;
    }
    if (!target.clear) {
        refuseMissing(target);
        return false;
    }
    // Any probe result other than no match counts as an existing target and stops the conversion.
    if (fileProbe(target.host.c_str()) != kProbeNoMatch) {
        refuseExisting(target);
        return false;
    }
    return true;
}

void refuseExisting(const SwitchPath& target) {
    convlogMessage("(%s) already exists, conversion aborted...\n", target.typed.c_str());
}

void RunningCount::start() {
    conPrintf("Processing . . . ");
    // Read after the text is printed, so the count lands behind it; columns are kept from 0, so 17
    // characters printed from the left edge give column 17.
    count_.column = static_cast<uint8_t>(conWhereX() - 1);
}

void RunningCount::finished() { conPrintf("\nFinished!\n\n"); }
