#include "platform/host/posix_process.h"

#include <signal.h>
#include <termios.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/error_tail.h"
#include "platform/host/interruption.h"
#include "platform/host/signals.h"

extern char** environ;

namespace host {

namespace {

void (*beforeChild)() = nullptr;
void (*afterChild)() = nullptr;
bool childQuiet = false;

constexpr int kNoTerminal = -1;
constexpr int kTerminalHungUp = -2;

// A terminal whose foreground this program holds (standard input, output or error);
// kNoTerminal: none; kTerminalHungUp: the terminal has already hung up.
int foregroundTerminal() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (isatty(fd)) {
            if (tcgetpgrp(fd) == getpgrp()) return fd;
        } else if (errno == EIO) {
            return kTerminalHungUp;  // a hung-up terminal answers every question with EIO
        }
    }
    return kNoTerminal;
}

// In its own group the tool would be stopped as soon as it used the terminal: while it runs the
// terminal's foreground is its group (the break keys reach it, as they reached it before).
// A terminal that hangs up just as the tool starts is told as kTerminalHungUp.
int giveTerminalTo(pid_t child) {
    const int terminal = foregroundTerminal();
    if (terminal < 0) return terminal;
    if (tcsetpgrp(terminal, child) == 0) return terminal;
    return !isatty(terminal) && errno == EIO ? kTerminalHungUp : kNoTerminal;
}

// False when the terminal is gone (it hung up while the tool held it, or as the tool started).
bool takeTerminalBack(int terminal) {
    if (terminal == kTerminalHungUp) return false;
    if (terminal < 0) return true;
    return takeTerminalForeground(terminal);
}

// How often the tool's end is looked for while its standard error is still open.
constexpr int kErrorPumpMs = 50;

// Waits for the tool's end, passing its standard error on meanwhile. A tool stopped by the
// terminal before it held the foreground is continued, so that the wait never hangs on it.
int waitForChild(pid_t child, ErrorTail& errors) {
    for (;;) {
        int waitStatus = 0;
        const pid_t done = waitpid(child, &waitStatus, WUNTRACED | (errors.reading() ? WNOHANG : 0));
        if (done == 0) {
            errors.pump(kErrorPumpMs);
            continue;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done != child) return -1;
        if (WIFSTOPPED(waitStatus)) {
            const timespec moment{0, 10 * 1000000L};
            nanosleep(&moment, nullptr);
            kill(-child, SIGCONT);
            continue;
        }
        return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    }
}

constexpr const char* kDefaultSearchPath = "/usr/bin:/bin";

// The first executable file (not a folder) of that name in the folders, "" when there is none.
std::string foundFileOn(const std::string& folders, const char* name) {
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool foundOn(const std::string& folders, const char* name) { return !foundFileOn(folders, name).empty(); }

std::string callersSearchPath() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : kDefaultSearchPath;
}

// The folder that this program's own file is in (links followed), "" when it cannot be read.
const std::string& ownFolder() {
    static const std::string folder = [] {
        char path[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        const std::string file = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
        const size_t slash = file.rfind('/');
        return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
    }();
    return folder;
}

// The export tool is looked for on the caller's PATH first, so that an operator's own UTIEXPRT
// wins, then beside this program, where an install puts the bridge.
std::string toolSearchPath() {
    std::string folders = callersSearchPath();
    if (!ownFolder().empty()) folders += ":" + ownFolder();
    return folders;
}

// The environment the tool gets: this program's, with the tool's search path as PATH.
struct ToolEnvironment {
    std::string path = "PATH=" + toolSearchPath();
    std::vector<char*> entries;
    ToolEnvironment() {
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "PATH=", 5) != 0) entries.push_back(*entry);
        entries.push_back(path.data());
        entries.push_back(nullptr);
    }
};

}  // namespace

std::string onSearchPathAt(const char* name) { return foundFileOn(callersSearchPath(), name); }

bool onSearchPath(const char* name) { return !onSearchPathAt(name).empty(); }

bool PosixProcess::findsCommand(const char* name) { return foundOn(toolSearchPath(), name); }

void setChildHooks(void (*before)(), void (*after)()) {
    beforeChild = before;
    afterChild = after;
}

void setChildQuiet(bool quiet) { childQuiet = quiet; }

int PosixProcess::run(const char* commandLine) {
    if (beforeChild) beforeChild();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const sigset_t defaults = childResetSet();
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    // The tool runs in a process group of its own, so that an interrupted run can end it with
    // everything it started (a shell and its commands, an emulator).
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    // In plain mode the tool's output must not mix into ours, and it must not eat the
    // answers meant for our prompts: its input is empty and its output goes to standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (childQuiet) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    // Its standard error comes through this program, which keeps the last line.
    ErrorTail errors;
    if (errors.open()) posix_spawn_file_actions_adddup2(&actions, errors.childEnd(), STDERR_FILENO);

    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string command(commandLine);
    char* arguments[] = {shell, option, command.data(), nullptr};
    // What the tool leaves running when its shell ends comes to this program, not to init,
    // so that an interruption can see when the whole group has ended.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t child = 0;
    int status = -1;
    int spawned = -1;
    ToolEnvironment environment;
    {
        // The child is known to the interruption handler from the moment it exists.
        const InterruptionsHeld held;
        spawned = posix_spawn(&child, shell, &actions, &attributes, arguments, environment.entries.data());
        if (spawned == 0) interruptionSetChild(child);
    }
    errors.closeChildEnd();
    if (spawned == 0) {
        const int terminal = giveTerminalTo(child);
        interruptionSetChildTerminal(terminal < 0 ? -1 : terminal);
        status = waitForChild(child, errors);
        errors.drain();
        interruptionEndToolLeftovers();  // before anyone reads what the tool wrote
        const InterruptionsHeld held;
        const bool terminalKept = takeTerminalBack(terminal);
        interruptionSetChildTerminal(-1);
        interruptionSetChild(0);
        while (waitpid(-child, nullptr, WNOHANG) > 0) {  // members of the group that have ended
        }
        // A hang-up while the tool held the terminal reached only the tool's group, and one as
        // the tool started may reach no one in time: it is this run's too (handled once the
        // signals are let through, unless SIGHUP is ignored).
        if (!terminalKept) raise(SIGHUP);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    lastErrorLine_ = errors.lastLine();
    if (afterChild) afterChild();
    return status;
}

int PosixProcess::setEnvironment(const char* assignment) {
    const char* equals = std::strchr(assignment, '=');
    if (equals == nullptr || equals == assignment) return -1;
    const std::string name(assignment, static_cast<size_t>(equals - assignment));
    return ::setenv(name.c_str(), equals + 1, 1) == 0 ? 0 : -1;
}

const char* PosixProcess::environment(const char* name) { return std::getenv(name); }

void PosixProcess::atExit(void (*fn)()) { std::atexit(fn); }

void PosixBreaks::ignoreBreaks() { host::ignoreBreaks(); }

void PosixBreaks::restoreBreaks() { host::restoreBreaks(); }

}  // namespace host
