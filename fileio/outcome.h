// How the running switch went, for scripts: whether it was refused or reported a failure (the
// exit status under ZANTEX_STRICT_EXIT=1), and the host's reasons behind its failed file calls,
// which go to standard error as "zantex: cannot open PATH: Permission denied" when it ends.
#pragma once
#include <string>

namespace outcome_detail {
extern bool reasonsHeld;  // some path's reason is held: rare, so every good read and write tests only this
}

// A switch starts: nothing failed yet, no reason held.
void outcomeBegin();
// A refusal or failure was reported to the operator; the reasons held now stay.
void outcomeFailed();
bool outcomeHasFailed();

// A file call on path failed (verb: "open", "create", "read", "write", "close", "reopen"),
// and the host said why; a later reason for the same path takes its place.
void outcomeReason(const char* verb, const std::string& path, const std::string& text);
// A later call on path went through: what failed there before was overcome (a retry), unless
// a failure was reported since.
void outcomeRecovered(const char* path);
inline bool outcomeHoldsReasons() { return outcome_detail::reasonsHeld; }
// The host's words held for path ("Input/output error"), "" when none.
std::string outcomeReasonText(const std::string& path);
// One line for the operator on standard error ("zantex: " and the text).
void outcomeNotice(const std::string& text);
// The same line, and "warning: " and the text in the conversion log: a mistake the run passed
// over or took a default for. Whether it counts as a failure is the caller's to say.
void outcomeWarning(const std::string& text);
// The switch has ended: every reason still held goes to standard error, and counts as a
// failure reported.
void outcomeEnd();
