/*
 * Holds the one current run and passes the file layer's watcher calls on to its outcome and the
 * conversion log. runBegin replaces the run and makes it the watcher, and switchBegin adds the log
 * header. switchEnd writes out the log, then the outcome.
 */
#include "run/switch_run.h"

#include <optional>

namespace {

std::optional<SwitchRun> current;

}  // namespace

SwitchRun::~SwitchRun() {
    // The file layer must not keep pointing at a destroyed run; a watcher set since by someone
    // else is left alone.
    if (fileWatcher() == this) fileWatch(nullptr);
}

bool SwitchRun::failed(const char* verb, const char* path, const std::string& reason) {
    outcome.reason(verb, path, reason);
    return true;
}

bool SwitchRun::recovered(const char* path) {
    outcome.recovered(path);
    return outcome.holdsReasons();
}

void SwitchRun::windowShown(const char* line, const char* path) { convlogEvent("error window: %s, %s", line, path); }

void SwitchRun::windowClosed(WindowAnswer answer) {
    const char* text = "trying again";
    switch (answer) {
    case WindowAnswer::KeyPressed: text = "key pressed, the operation fails"; break;
    case WindowAnswer::GivenUp: text = "given up"; break;
    case WindowAnswer::TryingAgain: break;
    }
    convlogEvent("error window: %s", text);
}

void SwitchRun::gaveUp(GiveUp why) {
    if (why == GiveUp::InputEnded) convlogEvent("error window: not shown again, input has ended; given up");
    outcome.failed();
}

SwitchRun& switchRun() {
    if (!current) runBegin();
    return *current;
}

void runBegin() {
    current.emplace();
    fileWatch(&*current);
}

void switchBegin(const char* switchName, const char* parameters) {
    runBegin();
    convlogBegin(switchName, parameters);
}

bool switchEnd() {
    SwitchRun& run = switchRun();
    convlogEnd();
    run.outcome.end();
    // Asked only after end(), which turns reasons still held into a failure.
    return run.outcome.hasFailed();
}
