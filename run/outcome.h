// How the running switch went, for scripts: whether it was refused or reported a failure (the
// exit status under ZANTEX_STRICT_EXIT=1), and the host's reasons behind its failed file calls,
// which go to standard error as "zantex: cannot open PATH: Permission denied" when it ends.
#pragma once
#include <string>
#include <vector>

// One switch's outcome; each switch's run (run/switch_run.h) has a new one.
class SwitchOutcome {
public:
    // A refusal or failure was reported to the operator; the reasons held now stay.
    void failed();
    bool hasFailed() const { return failed_; }

    // A file call on path failed (verb: "open", "create", "read", "write", "close", "reopen"),
    // and the host said why; a later reason for the same path takes its place.
    void reason(const char* verb, const std::string& path, const std::string& text);
    // A later call on path went through: what failed there before was overcome (a retry), unless
    // a failure was reported since.
    void recovered(const char* path);
    bool holdsReasons() const { return !reasons_.empty(); }
    // The host's words held for path ("Input/output error"), "" when none.
    std::string reasonText(const std::string& path) const;
    // The switch has ended: every reason still held goes to standard error, and counts as a
    // failure reported.
    void end();

private:
    struct Reason {
        std::string verb;
        std::string path;
        std::string text;
        bool stands = false;  // behind a failure already reported: no later call takes it back
    };
    bool failed_ = false;
    std::vector<Reason> reasons_;  // in the order the paths first failed
};

// The running switch's outcome.
void outcomeFailed();
// A call that is not the file layer's (the report's destination) failed on path, and the host said why.
void outcomeReason(const char* verb, const std::string& path, const std::string& text);
bool outcomeHasFailed();
// The host's words held for path, or otherwise where it kept none.
std::string outcomeReasonText(const std::string& path, const char* otherwise);
// One line for the operator on standard error ("zantex: " and the text).
void outcomeNotice(const std::string& text);
// The same line, and "warning: " and the text in the conversion log: a mistake the run passed
// over or took a default for. Whether it counts as a failure is the caller's to say.
void outcomeWarning(const std::string& text);
