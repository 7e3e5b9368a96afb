#include "fileio/outcome.h"

#include <vector>

#include "fileio/convlog.h"
#include "platform/platform.h"

namespace {

struct Reason {
    std::string path;
    std::string line;
    bool stands = false;  // behind a failure already reported: no later call takes it back
    std::string text;
};

struct Outcome {
    bool failed = false;
    std::vector<Reason> reasons;  // in the order the paths first failed
};

Outcome& outcome() {
    static Outcome o;
    return o;
}

constexpr const char* kNoticePrefix = "zantex: ";

void noteHeld() { outcome_detail::reasonsHeld = !outcome().reasons.empty(); }

}  // namespace

namespace outcome_detail {
bool reasonsHeld = false;
}

void outcomeBegin() {
    outcome() = Outcome{};
    noteHeld();
}

// A failure reported to the operator is final: a later success on the same file (the header
// block written back after a failed append) is no retry that overcame it.
void outcomeFailed() {
    outcome().failed = true;
    for (Reason& held : outcome().reasons) held.stands = true;
}

bool outcomeHasFailed() { return outcome().failed; }

void outcomeReason(const char* verb, const std::string& path, const std::string& text) {
    std::string line = std::string("cannot ") + verb + " " + path + ": " + text;
    for (Reason& held : outcome().reasons)
        if (held.path == path) {
            held.line = std::move(line);
            held.text = text;
            return;
        }
    outcome().reasons.push_back(Reason{path, std::move(line), false, text});
    noteHeld();
}

std::string outcomeReasonText(const std::string& path) {
    for (const Reason& held : outcome().reasons)
        if (held.path == path) return held.text;
    return "";
}

void outcomeRecovered(const char* path) {
    auto& reasons = outcome().reasons;
    for (auto it = reasons.begin(); it != reasons.end(); ++it)
        if (it->path == path) {
            if (it->stands) return;
            reasons.erase(it);
            noteHeld();
            return;
        }
}

void outcomeNotice(const std::string& text) { plat::logFile().notice((kNoticePrefix + text).c_str()); }

void outcomeWarning(const std::string& text) {
    outcomeNotice(text);
    convlogEvent("warning: %s", text.c_str());
}

void outcomeEnd() {
    Outcome& o = outcome();
    for (const Reason& reason : o.reasons) outcomeNotice(reason.line);
    if (!o.reasons.empty()) o.failed = true;
    o.reasons.clear();
    noteHeld();
}
