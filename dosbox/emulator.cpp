#include "dosbox/emulator.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/host/posix_process.h"
#include "platform/host/signals.h"

extern char** environ;

namespace bridge {

namespace {

constexpr const char* kDosboxProgram = "dosbox";
constexpr long kMillisecondsPerSecond = 1000;
constexpr long kNanosecondsPerMillisecond = 1000000;
// How often the wait looks at the clock when nothing happens.
constexpr long kWaitSliceMilliseconds = 250;
// The exit code of the child when exec fails, told apart by errno through the pipe.
constexpr int kExecFailedStatus = 127;
// A shell's status for a process ended by a signal: this plus the signal's number.
constexpr int kSignalStatusBase = 128;

// The bridge ends on the ending signals and, standing for the DOS program, on the break keys'.
constexpr std::span<const int> kBridgeEnding[] = {host::kEndingSignals, host::kBreakSignals};

bool isEndingSignal(int sig) {
    for (const std::span<const int> signals : kBridgeEnding)
        for (const int ending : signals)
            if (sig == ending) return true;
    return false;
}
// Nice values run from -20 to 19; RLIMIT_NICE counts the ceiling as 20 - nice.
constexpr int kNiceCeilingBase = 20;

sigset_t endingAndChild() {
    sigset_t set;
    sigemptyset(&set);
    for (const std::span<const int> signals : kBridgeEnding) host::addSignals(set, signals);
    sigaddset(&set, SIGCHLD);
    return set;
}

long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

// DOSBox sets its own priority from its configuration. Starting it without the right to raise a
// priority (CAP_SYS_NICE gone, the nice ceiling at the current value) while the configuration asks
// for the highest level makes that call fail, so the caller's priority stands.
void keepPriority() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        const rlim_t ceiling = static_cast<rlim_t>(kNiceCeilingBase - nice);
        rlimit limit{};
        if (getrlimit(RLIMIT_NICE, &limit) == 0) {
            limit.rlim_cur = ceiling;
            if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < ceiling) limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NICE, &limit);
        }
    }
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) == 0) {
        for (auto& part : data) part.inheritable = 0;
        data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        data[CAP_TO_INDEX(CAP_SYS_NICE)].permitted &= ~CAP_TO_MASK(CAP_SYS_NICE);
        syscall(SYS_capset, &header, data);
    }
}

std::vector<std::string> childEnvironment(const EmulatorRun& run) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.starts_with("HOME=") || text.starts_with("SDL_VIDEODRIVER=") || text.starts_with("SDL_AUDIODRIVER="))
            continue;
        entries.push_back(text);
    }
    entries.push_back("HOME=" + run.home);
    // No display, terminal or sound device: SDL draws and plays into nothing.
    entries.push_back("SDL_VIDEODRIVER=dummy");
    entries.push_back("SDL_AUDIODRIVER=dummy");
    return entries;
}

// In the child: standard input empty, output to the log, signals as a fresh program has them,
// killed with the bridge, then exec. Only async-signal-safe calls besides the prepared data.
[[noreturn]] void startChild(const EmulatorRun& run, const char* program, std::vector<char*>& arguments,
                             std::vector<char*>& environment, pid_t bridge, int errorPipe) {
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != bridge) _exit(kExecFailedStatus);
    const int input = open("/dev/null", O_RDONLY);
    const int log = open(run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (input < 0 || log < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(log, STDOUT_FILENO) < 0 ||
        dup2(log, STDERR_FILENO) < 0) {
        const int error = errno;
        (void)!write(errorPipe, &error, sizeof error);
        _exit(kExecFailedStatus);
    }
    keepPriority();
    host::resetSignalsInChild();
    execve(program, arguments.data(), environment.data());
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(kExecFailedStatus);
}

int statusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : kSignalStatusBase + WTERMSIG(waitStatus);
}

// Waits up to milliseconds for the child to end; -1 when it has not (*endingSignal is set when
// an ending signal came first).
int waitFor(pid_t child, long milliseconds, int* endingSignal) {
    const sigset_t set = endingAndChild();
    const long deadline = nowMilliseconds() + milliseconds;
    for (;;) {
        int waitStatus = 0;
        if (waitpid(child, &waitStatus, WNOHANG) == child) return statusOf(waitStatus);
        const long left = deadline - nowMilliseconds();
        if (left <= 0) return -1;
        const long slice = left < kWaitSliceMilliseconds ? left : kWaitSliceMilliseconds;
        const timespec timeout{slice / kMillisecondsPerSecond,
                               (slice % kMillisecondsPerSecond) * kNanosecondsPerMillisecond};
        siginfo_t info{};
        const int sig = sigtimedwait(&set, &info, &timeout);
        if (sig > 0 && isEndingSignal(sig)) {
            *endingSignal = sig;
            return -1;
        }
    }
}

// DOSBox ends within milliseconds of SIGTERM; one that does not is killed after the grace time.
// What ends is reaped there; what cannot be ended is left rather than waited for without end.
void stop(pid_t child) { host::endWithGrace(child); }

}  // namespace

int takePendingEndingSignal() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (const std::span<const int> signals : kBridgeEnding) {
        for (const int sig : signals) {
            if (!sigismember(&pending, sig)) continue;
            const sigset_t only = host::signalSet(std::span<const int>(&sig, 1));
            const timespec now{0, 0};
            siginfo_t info{};
            if (sigtimedwait(&only, &info, &now) == sig) return sig;
        }
    }
    return 0;
}

void blockEndingSignals() {
    const sigset_t set = endingAndChild();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void followParent() {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
    // The parent may have gone before the request took hold.
    if (getppid() != parent) raise(SIGTERM);
}

EmulatorResult runEmulator(const EmulatorRun& run) {
    EmulatorResult result;
    // Looked for as the shell looks: a folder of that name on the way (a build tree has one)
    // is no program, and must not make a missing dosbox look like one that failed to start.
    const std::string program = host::onSearchPathAt(kDosboxProgram);
    if (program.empty()) {
        result.end = EmulatorEnd::NotFound;
        return result;
    }
    std::vector<std::string> argumentTexts = {kDosboxProgram, "-conf", run.config, "-exit"};
    std::vector<std::string> environmentTexts = childEnvironment(run);
    std::vector<char*> arguments, environment;
    for (auto& text : argumentTexts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    for (auto& text : environmentTexts) environment.push_back(text.data());
    environment.push_back(nullptr);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return result;
    const pid_t bridge = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return result;
    }
    if (child == 0) startChild(run, program.c_str(), arguments, environment, bridge, errorPipe[1]);
    close(errorPipe[1]);
    int childError = 0;
    ssize_t got = 0;
    do {
        got = read(errorPipe[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(errorPipe[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int waitStatus = 0;
        while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {}
        result.end = childError == ENOENT ? EmulatorEnd::NotFound : EmulatorEnd::NotStarted;
        return result;
    }
    int endingSignal = 0;
    const int status = waitFor(child, run.timeoutSeconds * kMillisecondsPerSecond, &endingSignal);
    // A signal to the whole process group reaches DOSBox too, which may end first: the signal
    // still decides how the bridge ends.
    if (status >= 0) endingSignal = takePendingEndingSignal();
    if (status >= 0 && endingSignal != 0) {
        result.end = EmulatorEnd::Signalled;
        result.signalNumber = endingSignal;
        return result;
    }
    if (status >= 0) {
        result.end = EmulatorEnd::Exited;
        result.exitStatus = status;
        return result;
    }
    stop(child);
    result.end = endingSignal != 0 ? EmulatorEnd::Signalled : EmulatorEnd::TimedOut;
    result.signalNumber = endingSignal;
    return result;
}

}  // namespace bridge
