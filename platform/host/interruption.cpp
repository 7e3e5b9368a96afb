#include "platform/host/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/host/terminal.h"

namespace host {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
constexpr size_t kPathRoom = 4096;
constexpr size_t kNameRoom = 512;
constexpr size_t kGuardSlots = 8;
constexpr size_t kCreatedSlots = 32;
// The export tool gets this long to end after SIGTERM before SIGKILL ends it; what SIGKILL
// cannot end in the time after (a process held in the kernel) is left.
constexpr long kToolGraceMs = 2000;
constexpr long kToolKillWaitMs = 2000;
constexpr long kToolPollMs = 10;

struct Guard {
    volatile sig_atomic_t armed = 0;
    dev_t device = 0;
    ino_t inode = 0;
    char path[kPathRoom] = {};
    char shown[kNameRoom] = {};
};

struct Created {
    bool used = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Guard guards[kGuardSlots];
Created created[kCreatedSlots];
size_t nextCreated = 0;
volatile sig_atomic_t childGroup = 0;
volatile sig_atomic_t childTerminal = -1;
char scratch[kPathRoom] = {};
volatile sig_atomic_t scratchSet = 0;

bool copyText(char* into, size_t room, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= room) return false;
    std::memcpy(into, text, length + 1);
    return true;
}

// Async-signal-safe from here to the handler's end.

void sleepFor(long milliseconds) {
    timespec moment{0, milliseconds * 1000000L};
    while (nanosleep(&moment, &moment) != 0 && errno == EINTR) {
    }
}

// The terminal's foreground back to this program's group, whose shell waits for it.
void takeTerminalBack() {
    const int fd = childTerminal;
    if (fd < 0) return;
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    tcsetpgrp(fd, getpgrp());
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void signalOne(pid_t pid, int sig) {
    kill(pid, sig);
    if (sig != SIGKILL) kill(pid, SIGCONT);  // a stopped one must see it
}

// Sends sig to every child of this program, which a subreaper's children are: the tool's
// descendants whose parents have ended, also those in a session of their own (setsid).
// False when there is none. Only open and read of the kernel's list of them.
bool signalChildren(int sig) {
    int subreaper = 0;
    if (prctl(PR_GET_CHILD_SUBREAPER, &subreaper) != 0 || subreaper == 0) return false;
    char listPath[64] = "/proc/self/task/";
    size_t length = std::strlen(listPath);
    char digits[24];
    size_t count = 0;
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
    if (pid > 0) {
        signalOne(static_cast<pid_t>(pid), sig);
        any = true;
    }
    close(fd);
    return any;
}

// SIGTERM to the tool's whole group and to every process handed to this program, SIGKILL to
// what is left after the grace time; returns once all of them are gone (or could not be
// ended), so that nothing of the tool's writes a file after the clean-up.
void endChild() {
    const pid_t group = childGroup;
    if (group > 0) takeTerminalBack();
    int sig = SIGTERM;
    for (long waited = 0; waited < kToolGraceMs + kToolKillWaitMs; waited += kToolPollMs) {
        // Every one that ended is reaped here, so that it no longer counts as there; its
        // children come to this program in turn, and are signalled in the next round.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {}
        if (waited >= kToolGraceMs) sig = SIGKILL;
        bool any = false;
        if (group > 0 && kill(-group, sig) == 0) {
            if (sig != SIGKILL) kill(-group, SIGCONT);  // a stopped member must see the SIGTERM
            any = true;
        }
        if (signalChildren(sig)) any = true;
        if (!any) return;
        sleepFor(kToolPollMs);
    }
}

void append(char* line, size_t& length, size_t room, const char* text) {
    while (*text != '\0' && length + 1 < room) line[length++] = *text++;
}

void onInterrupt(int sig) {
    endChild();
    if (scratchSet) unlink(scratch);
    char line[kNameRoom * 2];
    size_t length = 0;
    append(line, length, sizeof line, "zantex: interrupted");
    bool named = false;
    for (Guard& guard : guards) {
        if (!guard.armed) continue;
        struct stat info {};
        // Only the very file this run created, not one put in its place since.
        if (stat(guard.path, &info) != 0 || info.st_dev != guard.device || info.st_ino != guard.inode) continue;
        if (unlink(guard.path) != 0) continue;
        append(line, length, sizeof line, named ? " and " : "; removed the incomplete ");
        append(line, length, sizeof line, guard.shown);
        named = true;
    }
    terminalRestoreForSignal();
    // The line says what was removed; when nothing was, the exit status says it all.
    if (!named) length = 0;
    if (named) line[length++] = '\n';
    const char* data = line;
    while (length > 0) {
        const ssize_t put = write(STDERR_FILENO, data, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        data += put;
        length -= static_cast<size_t>(put);
    }
    // The signal's own status: default action, delivered as soon as it is unblocked.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndingSignals) sigaddset(&set, sig);
    return set;
}

}  // namespace

void interruptionInstall() {
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        action.sa_mask = endingSet();  // a second signal waits: one clean-up only
        sigaction(sig, &action, nullptr);
    }
}

InterruptionsHeld::InterruptionsHeld() {
    const sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptionsHeld::~InterruptionsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void interruptionSetChild(pid_t group) { childGroup = group; }

void interruptionEndToolLeftovers() {
    const InterruptionsHeld held;  // one clean-up at a time: a signal's waits for this one
    endChild();
}

void interruptionSetChildTerminal(int fd) { childTerminal = fd; }

void interruptionNoteCreated(dev_t device, ino_t inode) {
    created[nextCreated] = {true, device, inode};
    nextCreated = (nextCreated + 1) % kCreatedSlots;
}

bool interruptionGuard(const char* path, dev_t device, ino_t inode, const char* shownName) {
    bool made = false;
    for (const Created& entry : created)
        if (entry.used && entry.device == device && entry.inode == inode) made = true;
    if (!made) return false;
    const InterruptionsHeld held;
    for (Guard& guard : guards) {
        if (guard.armed) continue;
        // A path longer than the room could not be removed safely: such a file is not guarded.
        if (!copyText(guard.path, sizeof guard.path, path)) return false;
        guard.device = device;
        guard.inode = inode;
        const size_t length = std::min(std::strlen(shownName), sizeof guard.shown - 1);
        std::memcpy(guard.shown, shownName, length);
        guard.shown[length] = '\0';
        guard.armed = 1;
        return true;
    }
    return false;
}

void interruptionUnguard(dev_t device, ino_t inode) {
    for (Guard& guard : guards)
        if (guard.armed && guard.device == device && guard.inode == inode) guard.armed = 0;
}

void interruptionSetScratch(const char* path) {
    const InterruptionsHeld held;
    scratchSet = 0;
    if (path != nullptr && copyText(scratch, sizeof scratch, path)) scratchSet = 1;
}

}  // namespace host
