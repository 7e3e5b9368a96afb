/*
 * Keeps at most one reason per path for the running switch. A failed call adds or rewrites the
 * path's entry, a later success removes it, and end() prints what is left. Entries held when
 * failed() is called are marked and survive later successes. The free functions go through
 * switchRun(), so they reach the outcome of the current run.
 */
#include "run/outcome.h"

#include "platform/platform.h"
#include "run/convlog.h"
#include "run/switch_run.h"

namespace {

constexpr const char* kNoticePrefix = "zantex: ";

}  // namespace

// A failure reported to the operator is final: a later success on the same file (the header
// block written back after a failed append) is no retry that overcame it.
void SwitchOutcome::failed() {
    failed_ = true;
    for (Reason& held : reasons_) held.stands = true;
}

void SwitchOutcome::reason(const char* verb, const std::string& path, const std::string& text) {
    for (Reason& held : reasons_)
        if (held.path == path) {
            // stands keeps its value: a new reason on a path already reported still cannot be
            // taken back by a success.
            held.verb = verb;
            held.text = text;
            return;
        }
    reasons_.push_back(Reason{verb, path, text, false});
}

std::string SwitchOutcome::reasonText(const std::string& path) const {
    for (const Reason& held : reasons_)
        if (held.path == path) return held.text;
    return "";
}

void SwitchOutcome::recovered(const char* path) {
    for (auto it = reasons_.begin(); it != reasons_.end(); ++it)
        if (it->path == path) {
            if (it->stands) return;
            reasons_.erase(it);
            return;
        }
}

void SwitchOutcome::end() {
    for (const Reason& reason : reasons_)
        outcomeNotice("cannot " + reason.verb + " " + reason.path + ": " + reason.text);
    // Leftover reasons fail the switch even if failed() was never called; emptying the list keeps
    // a second end() from printing them again.
    if (!reasons_.empty()) failed_ = true;
    reasons_.clear();
}

void outcomeFailed() { switchRun().outcome.failed(); }

void outcomeReason(const char* verb, const std::string& path, const std::string& text) {
    switchRun().outcome.reason(verb, path, text);
}

bool outcomeHasFailed() { return switchRun().outcome.hasFailed(); }

std::string outcomeReasonText(const std::string& path, const char* otherwise) {
    std::string text = switchRun().outcome.reasonText(path);
    return text.empty() ? std::string(otherwise) : text;
}

void outcomeNotice(const std::string& text) { plat::logFile().notice((kNoticePrefix + text).c_str()); }

void outcomeWarning(const std::string& text) {
    outcomeNotice(text);
    convlogEvent("warning: %s", text.c_str());
}
