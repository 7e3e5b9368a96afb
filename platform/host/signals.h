// The program's signals in one place: which end a run and what runs then, in a fixed order;
// what a crash puts back; the break keys and the resize; what a child process starts with; and
// the async-signal-safe pieces that the handlers and the DOSBox bridge share.
//
// An ending signal runs the clean-up steps in the order of CleanUpStep, writes the report line
// the steps made (if any) to standard error, and ends the program with the signal's own status.
// A second ending signal waits meanwhile: there is one clean-up only. A crash runs the terminal's
// step alone, then goes on to whatever handled it before (a sanitizer's report, a core).
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <span>

namespace host {

// The signals that end a run with its clean-up.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
// The break keys' signals. The bridge stands for a DOS program, which they end as well.
inline constexpr int kBreakSignals[] = {SIGINT, SIGQUIT};
// How long a process being ended gets after SIGTERM before SIGKILL ends it, and how long SIGKILL
// then gets; what it cannot end in that time (a process held in the kernel) is left.
inline constexpr long kEndGraceMs = 2000;
inline constexpr long kKillWaitMs = 2000;

sigset_t signalSet(std::span<const int> signals);
void addSignals(sigset_t& set, std::span<const int> signals);

// Takes over the ending signals, unless they are ignored (nohup and the like stay in force).
// A file-size limit then shows as a short write, and a closed output pipe never kills a
// conversion half-way: SIGXFSZ and SIGPIPE are ignored.
void signalsInstall();

// Holds a set of signals back for its lifetime. Async-signal-safe.
class SignalsHeld {
public:
    explicit SignalsHeld(const sigset_t& set);
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The ending signals held back, around a change that must not be seen half-made.
class InterruptionsHeld : public SignalsHeld {
public:
    InterruptionsHeld();
};

// The line an ending signal leaves on standard error; the steps add to it. Too long a text is cut,
// the line's end always fits.
class SignalReport {
public:
    void add(const char* text);
    void endLine();
    const char* text() const { return line_; }
    size_t length() const { return length_; }

private:
    static constexpr size_t kRoom = 1024;
    char line_[kRoom] = {};
    size_t length_ = 0;
};

// The clean-up steps, in the order they run. The tool is ended before its files go, so that it
// writes none after; the terminal is put back before the line is written, so that it shows.
enum class CleanUpStep { EndTool, RemoveFiles, RestoreTerminal };
using CleanUpHook = void (*)(SignalReport& report);
constexpr size_t kCleanUpSteps = static_cast<size_t>(CleanUpStep::RestoreTerminal) + 1;

// Sets a step's hook (nullptr: none), which must be async-signal-safe. While the terminal's step
// is set the crash signals are taken over too, and given back when it is cleared.
void setCleanUp(CleanUpStep step, CleanUpHook hook);

// The break keys ignored (while a child runs, as DOS's did), and as they were before.
void ignoreBreaks();
void restoreBreaks();

// A change of the terminal's size is noted from now on, until unwatchResize.
void watchResize();
void unwatchResize();
bool resizePending();
// True once for every size change noted.
bool takeResize();

// Every signal whose disposition this program changes: a child starts with them at default.
sigset_t childResetSet();
// In a forked child before exec: the reset set at default and no signal blocked.
// Async-signal-safe.
void resetSignalsInChild();

// Ends the program as the signal would have (its default action), also from its handler or
// with it blocked. Async-signal-safe.
[[noreturn]] void endBySignal(int sig);

// SIGTTOU held back: this program's group may then set the terminal's modes and foreground,
// and write to it, while a child's group holds the foreground.
class TerminalStopsHeld : public SignalsHeld {
public:
    TerminalStopsHeld();
};

// The terminal's foreground back to this program's group (whose shell waits for it); false
// when the terminal refused it. Async-signal-safe.
bool takeTerminalForeground(int fd);

// Who else an ending reaches: with AlsoHandedOver every child of this program, which a
// subreaper's children are (descendants whose parents have ended, also those in a session of
// their own).
enum class Handed { TargetOnly, AlsoHandedOver };

// SIGTERM to target (a process, or a group as -pgid; 0: none) and those handed over, SIGKILL to
// what is left after the grace time; returns once all of them are gone or the kill wait is over.
// What ends is reaped, so that it no longer counts as there. Async-signal-safe.
void endWithGrace(pid_t target, Handed handed = Handed::TargetOnly);

}  // namespace host
