#include "platform/host/posix_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace host {

namespace {

void (*beforeChild)() = nullptr;
void (*afterChild)() = nullptr;
bool childQuiet = false;

// Signals whose disposition this program changes; the child gets them all back at default.
constexpr int kResetSignals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGTSTP};

}  // namespace

bool onSearchPath(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

void setChildHooks(void (*before)(), void (*after)()) {
    beforeChild = before;
    afterChild = after;
}

void setChildQuiet(bool quiet) { childQuiet = quiet; }

int PosixProcess::run(const char* commandLine) {
    if (beforeChild) beforeChild();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : kResetSignals) sigaddset(&defaults, signalNumber);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // In plain mode the tool's output must not mix into ours, and it must not eat the
    // answers meant for our prompts: its input is empty and its output goes to standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (childQuiet) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }

    char shell[] = "/bin/sh";
    char option[] = "-c";
    std::string command(commandLine);
    char* arguments[] = {shell, option, command.data(), nullptr};
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, shell, &actions, &attributes, arguments, environ) == 0) {
        int waitStatus = 0;
        pid_t done = 0;
        do {
            done = waitpid(child, &waitStatus, 0);
        } while (done < 0 && errno == EINTR);
        if (done == child) status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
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

void PosixBreaks::ignoreBreaks() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
    saved_ = true;
}

void PosixBreaks::restoreBreaks() {
    if (!saved_) return;
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
    saved_ = false;
}

}  // namespace host
