#include "fileio/outcome.h"

#include <vector>

#include "fileio/convlog.h"
#include "platform/platform.h"

namespace {

struct Reason {
    std::string path;
    std::string line;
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

void outcomeFailed() { outcome().failed = true; }

bool outcomeHasFailed() { return outcome().failed; }

void outcomeReason(const char* verb, const std::string& path, const std::string& text) {
    std::string line = std::string("cannot ") + verb + " " + path + ": " + text;
    for (Reason& held : outcome().reasons)
        if (held.path == path) {
            held.line = std::move(line);
            return;
        }
    outcome().reasons.push_back(Reason{path, std::move(line)});
    noteHeld();
}

void outcomeRecovered(const char* path) {
    auto& reasons = outcome().reasons;
    for (auto it = reasons.begin(); it != reasons.end(); ++it)
        if (it->path == path) {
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
