/*
 * Handles the signals that end, crash or resize the program, and ends child processes in stages.
 * signalsInstall routes the ending signals to onEnding, which runs the hooks stored by setCleanUp,
 * writes their report and ends the program by the same signal. Crash signals are taken only while
 * a RestoreTerminal hook is set. Handlers share the atomic hooks and the resized flag with
 * ordinary code, and whatever they call must be async-signal-safe. The held classes block a set of
 * signals for the length of a scope, and childResetSet names the signals a child must get back at
 * default.
 */
#include "platform/host/signals.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/host/write_all.h"

namespace host {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Ignored for the whole run (see signalsInstall).
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// A caller may leave the stop key ignored; the tool gets it at default, as any program would.
constexpr int kChildDefaultSignals[] = {SIGTSTP};
constexpr int kTerminalStopSignals[] = {SIGTTOU};
constexpr long kEndPollMs = 10;
constexpr long kNanosecondsPerMs = 1000000L;

static_assert(std::atomic<CleanUpHook>::is_always_lock_free, "a handler reads the hooks");
std::atomic<CleanUpHook> hooks[kCleanUpSteps] = {};

struct sigaction previousCrash[std::size(kCrashSignals)];
// Marks which entries of previousCrash hold an action to go back to.
bool crashHandled[std::size(kCrashSignals)] = {};

struct sigaction previousBreaks[std::size(kBreakSignals)];
bool breaksSaved = false;

struct sigaction previousResize {};
bool resizeWatched = false;
volatile sig_atomic_t resized = 0;

// Async-signal-safe from here to the handlers' end.

void sleepFor(long milliseconds) {
    // The whole time goes into the nanosecond field, so milliseconds must stay below 1000.
    // nanosleep stores the time left in moment, so an interrupted sleep goes on with the rest.
    timespec moment{0, milliseconds * kNanosecondsPerMs};
    while (nanosleep(&moment, &moment) != 0 && errno == EINTR) {}
}

void signalOne(pid_t pid, int sig) {
    kill(pid, sig);
    if (sig != SIGKILL) kill(pid, SIGCONT);  // a stopped one must see it
}

// Sends sig to every child of this program; false when there is none, or this program is no
// subreaper. Only open and read of the kernel's list of them.
bool signalChildren(int sig) {
    int subreaper = 0;
    if (prctl(PR_GET_CHILD_SUBREAPER, &subreaper) != 0 || subreaper == 0) return false;
    char listPath[64] = "/proc/self/task/";
    size_t length = std::strlen(listPath);
    char digits[24];
    size_t count = 0;
    // The path is built by hand because the printf family is not async-signal-safe. Digits come
    // out last first: 4711 is stored as 1, 1, 7, 4 and copied backwards. The main thread's task
    // number equals the process number.
    for (long pid = getpid(); pid > 0; pid /= 10) digits[count++] = static_cast<char>('0' + pid % 10);
    while (count > 0) listPath[length++] = digits[--count];
    std::memcpy(listPath + length, "/children", sizeof "/children");
    const int fd = open(listPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool any = false;
    long pid = 0;
    char buffer[512];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        for (ssize_t i = 0; i < got; ++i) {
            // pid lives outside the read loop because a number may be split between two reads: 12
            // at the end of one buffer and 34 at the start of the next make 1234.
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                pid = pid * 10 + (buffer[i] - '0');
                continue;
            }
            if (pid > 0) {
                signalOne(static_cast<pid_t>(pid), sig);
                any = true;
            }
            pid = 0;
        }
        if (got <= 0) break;
    }
    // The list may end without a separator after its last number.
    if (pid > 0) {
        signalOne(static_cast<pid_t>(pid), sig);
        any = true;
    }
    close(fd);
    return any;
}

void runStep(CleanUpStep step, SignalReport& report) {
    // The hook is loaded once, so the pointer tested is the one called even if setCleanUp changes
    // it meanwhile.
    if (const CleanUpHook hook = hooks[static_cast<size_t>(step)].load()) hook(report);
}

void onEnding(int sig) {
    SignalReport report;
    runStep(CleanUpStep::EndTool, report);
    runStep(CleanUpStep::RemoveFiles, report);
    runStep(CleanUpStep::RestoreTerminal, report);
    // Written only after the RestoreTerminal step, and before endBySignal, which does not return.
    writeAll(STDERR_FILENO, report.text(), report.length());
    endBySignal(sig);
}

void onCrash(int sig) {
    const int savedErrno = errno;
    SignalReport unused;
    runStep(CleanUpStep::RestoreTerminal, unused);
    // The action saved by take goes back in, so a handler set before this one still gets the
    // signal; otherwise the default action does.
    bool chained = false;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == sig && crashHandled[i]) chained = sigaction(sig, &previousCrash[i], nullptr) == 0;
    if (!chained) signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns (a fault: when the instruction runs again)
    errno = savedErrno;
}

void onResize(int) { resized = 1; }

// The handlers' end.

bool take(int sig, void (*handler)(int), struct sigaction& previous, sigset_t mask) {
    // A signal the caller left ignored stays ignored, as SIGHUP does under nohup.
    if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return false;
    // No SA_RESTART is set, so a blocking call may fail with EINTR when the handler returns.
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    return sigaction(sig, &action, nullptr) == 0;
}

// Entries already handled are skipped: taking one twice would save onCrash as its own predecessor,
// and a crash would chain back to it.
void takeCrashSignals() {
    sigset_t none;
    sigemptyset(&none);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (!crashHandled[i]) crashHandled[i] = take(kCrashSignals[i], onCrash, previousCrash[i], none);
}

void giveCrashSignalsBack() {
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (crashHandled[i]) sigaction(kCrashSignals[i], &previousCrash[i], nullptr);
        crashHandled[i] = false;
    }
}

}  // namespace

void addSignals(sigset_t& set, std::span<const int> signals) {
    for (const int sig : signals) sigaddset(&set, sig);
}

sigset_t signalSet(std::span<const int> signals) {
    sigset_t set;
    sigemptyset(&set);
    addSignals(set, signals);
    return set;
}

void signalsInstall() {
    for (const int sig : kEndingSignals) {
        struct sigaction previous {};
        // All ending signals are blocked while onEnding runs, so a second one cannot start the
        // clean-up again in the middle.
        take(sig, onEnding, previous, signalSet(kEndingSignals));
    }
    // With these ignored, a write to a closed pipe or past the file size limit fails with an error
    // instead of ending the program.
    for (const int sig : kIgnoredSignals) signal(sig, SIG_IGN);
}

SignalsHeld::SignalsHeld(const sigset_t& set) { sigprocmask(SIG_BLOCK, &set, &previous_); }

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

InterruptionsHeld::InterruptionsHeld() : SignalsHeld(signalSet(kEndingSignals)) {}

// Text that does not fit is cut off. One place is kept free, so that endLine can still add its
// newline to a full line.
void SignalReport::add(const char* text) {
    while (*text != '\0' && length_ + 1 < kRoom) line_[length_++] = *text++;
}

void SignalReport::endLine() {
    if (length_ < kRoom) line_[length_++] = '\n';
}

void setCleanUp(CleanUpStep step, CleanUpHook hook) {
    // Stored before the crash signals are taken, so onCrash finds the hook from its first call.
    hooks[static_cast<size_t>(step)].store(hook);
    if (step != CleanUpStep::RestoreTerminal) return;
    if (hook != nullptr)
        takeCrashSignals();
    else
        giveCrashSignalsBack();
}

void ignoreBreaks() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Saves the actions that restoreBreaks puts back, so the two calls must alternate.
    for (size_t i = 0; i < std::size(kBreakSignals); ++i) sigaction(kBreakSignals[i], &ignore, &previousBreaks[i]);
    breaksSaved = true;
}

void restoreBreaks() {
    if (!breaksSaved) return;
    for (size_t i = 0; i < std::size(kBreakSignals); ++i) sigaction(kBreakSignals[i], &previousBreaks[i], nullptr);
    breaksSaved = false;
}

void watchResize() {
    // A second registration would save onResize itself as the action to restore.
    if (resizeWatched) return;
    sigset_t none;
    sigemptyset(&none);
    // Whatever was there before, ignored or not: the screen must follow the terminal's size.
    sigaction(SIGWINCH, nullptr, &previousResize);
    struct sigaction action {};
    action.sa_handler = onResize;
    action.sa_mask = none;
    resizeWatched = sigaction(SIGWINCH, &action, nullptr) == 0;
}

void unwatchResize() {
    if (resizeWatched) sigaction(SIGWINCH, &previousResize, nullptr);
    resizeWatched = false;
}

bool resizePending() { return resized != 0; }

bool takeResize() {
    if (!resized) return false;
    // Several resizes before this call count as one. One that arrives after the clearing sets the
    // flag again and is seen next time.
    resized = 0;
    return true;
}

// Ignored signals stay ignored across exec, so those this program ignores must be reset explicitly
// for a child.
sigset_t childResetSet() {
    sigset_t set = signalSet(kEndingSignals);
    addSignals(set, kBreakSignals);
    addSignals(set, kIgnoredSignals);
    addSignals(set, kChildDefaultSignals);
    return set;
}

void resetSignalsInChild() {
    const sigset_t reset = childResetSet();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&reset, sig) == 1) sigaction(sig, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    // The mask is opened last, so a signal held until now meets the default action and not this
    // program's handler.
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void endBySignal(int sig) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    // Inside the signal's own handler it is blocked and stays pending until the unblocking below.
    // Ending by the signal itself lets the parent see the true cause.
    raise(sig);
    // Delivered as soon as it is let through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Reached only if the signal did not end the process; SIGTERM, 15, then gives 143.
    _exit(128 + sig);
}

TerminalStopsHeld::TerminalStopsHeld() : SignalsHeld(signalSet(kTerminalStopSignals)) {}

bool takeTerminalForeground(int fd) {
    // Taking the foreground back from a background group would otherwise stop this program.
    const TerminalStopsHeld held;
    return tcsetpgrp(fd, getpgrp()) == 0;
}

// A positive target is a process, a negative one a group, and 0 means no target. Each round reaps,
// signals and sleeps, with SIGTERM up to kEndGraceMs and SIGKILL after it, and the call returns
// early once nothing is left to signal.
void endWithGrace(pid_t target, Handed handed) {
    if (target == -1) return;  // never everyone
    const bool handedOver = handed == Handed::AlsoHandedOver;
    int sig = SIGTERM;
    for (long waited = 0; waited < kEndGraceMs + kKillWaitMs; waited += kEndPollMs) {
        // Every one that ended is reaped here; the children of one that ended come to this
        // program in turn, and are signalled in the next round.
        if (handedOver) {
            // Reaps any child of this program, so its exit status is no longer there for another
            // waitpid.
            while (waitpid(-1, nullptr, WNOHANG) > 0) {}
        } else if (target != 0) {
            // An ended but unreaped child still accepts signals, and would keep the loop going to
            // its time limit.
            while (waitpid(target, nullptr, WNOHANG) > 0) {}
        }
        if (waited >= kEndGraceMs) sig = SIGKILL;
        bool any = false;
        // Target 0 is kept out because kill would take it as this program's own group.
        if (target != 0 && kill(target, sig) == 0) {
            if (sig != SIGKILL) kill(target, SIGCONT);  // a stopped one must see the SIGTERM
            any = true;
        }
        if (handedOver && signalChildren(sig)) any = true;
        if (!any) return;
        sleepFor(kEndPollMs);
    }
}

}  // namespace host
