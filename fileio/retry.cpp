#include "fileio/retry.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "console/error_window.h"
#include "console/status.h"
#include "console/timing.h"
#include "fileio/file_watcher.h"

namespace {

constexpr const char* kVerbOpening = "Opening";
constexpr const char* kVerbReading = "Reading";
constexpr const char* kVerbWriting = "Writing";

// Silent retries, each after a wait of a quarter of a second, before the window shows.
constexpr int16_t kSilentAttempts = 3;
constexpr uint16_t kSilentWaitHundredths = 25;
// Countdowns that run out on input that has ended, before the policy gives up.
constexpr int16_t kEndedInputRetries = 3;

bool neverAsk = false;

void tellGiveUp(GiveUp why) {
    if (FileWatcher* watcher = fileWatcher()) watcher->gaveUp(why);
}

// The one retry loop behind every wrapper. tryOnce makes one call of the operation and says
// whether its result stands (a success, or an end that is never retried); otherwise the policy,
// shown the file that failedPath names at that moment, decides whether to call it again. False
// once the policy has given up.
template <typename TryOnce, typename FailedPath>
bool retryUntilSettled(const char* verb, TryOnce tryOnce, FailedPath failedPath) {
    for (int16_t attempt = 0;;) {
        if (tryOnce()) return true;
        attempt = fileErrorRetry(attempt, failedPath(), verb);
        if (attempt == -1) return false;
    }
}

// The opening wrappers: the handle, or -1 once the policy has given up.
template <typename Open>
FileHandle openRetrying(const char* path, Open open) {
    FileHandle handle = -1;
    retryUntilSettled(
        kVerbOpening, [&] { return (handle = open()) != -1; }, [=] { return path; });
    return handle;
}

// Reads and writes name the file by its handle. A failure on a handle this layer never opened
// cannot be helped by waiting.
template <typename Transfer>
bool transferRetrying(FileHandle handle, const char* verb, Transfer transfer) {
    const auto settled = [&] {
        if (transfer()) return true;
        if (!handleNameTable().holds(handle)) fileErrorState().action = plat::kActionUnknownHandle;
        return false;
    };
    return retryUntilSettled(verb, settled, [=] { return handleNameTable().name(handle); });
}

}  // namespace

void fileRetrySetNeverAsk(bool on) { neverAsk = on; }

int16_t fileErrorRetry(int16_t attempt, const char* path, const char* verb) {
    if (neverAsk) {
        tellGiveUp(GiveUp::NobodyToAsk);
        return -1;
    }
    FileErrorState& state = fileErrorState();
    if (state.code == plat::kCodeCriticalFail) {
        const CriticalErrorRecord& critical = criticalErrorRecord();
        state.code = static_cast<uint16_t>(critical.deviceCode + plat::kDeviceCodeBase);
        state.action = critical.action;
    }
    if (state.action > plat::kActionWaitRetry) {
        fileErrorWindow(path, verb, false);
        tellGiveUp(GiveUp::NotRetried);
        return -1;
    }
    // There is no limit on the number of retries; the count stops short of wrapping so that a
    // condition lasting for days keeps showing the window instead of reading as "give up".
    if (attempt < INT16_MAX) ++attempt;
    if (attempt <= kSilentAttempts) {
        tmrDelay(kSilentWaitHundredths);
        return attempt;
    }
    // Input that has ended can never cancel a countdown, and a condition that lasts would
    // otherwise repeat it without end: give up as an ESC would have.
    if (attempt > kSilentAttempts + kEndedInputRetries && kbdKeysEnded()) {
        tellGiveUp(GiveUp::InputEnded);
        return -1;
    }
    if (fileErrorWindow(path, verb, true) == -1) {
        tellGiveUp(GiveUp::Cancelled);
        return -1;
    }
    return attempt;
}

int16_t fileErrorWindow(const char* path, const char* verb, bool autoRetry) {
    const FileErrorState& state = fileErrorState();
    if (path == nullptr) path = "";
    char line[160];
    std::snprintf(line, sizeof line, "(%d:%d) Error %s File - %s", state.code, state.action, verb, fileErrorText());

    FileWatcher* watcher = fileWatcher();
    if (watcher != nullptr) watcher->windowShown(line, path);
    const int16_t result = conErrorWindow({.line = line, .path = path, .autoRetry = autoRetry});
    if (watcher != nullptr)
        watcher->windowClosed(!autoRetry     ? WindowAnswer::KeyPressed
                              : result == -1 ? WindowAnswer::GivenUp
                                             : WindowAnswer::TryingAgain);
    return result;
}

FileHandle fileOpenRetry(const char* path, uint8_t mode) {
    return openRetrying(path, [=] { return fileOpen(path, mode); });
}

FileHandle fileCreateRetry(const char* path, uint8_t mode, uint8_t attributes) {
    return openRetrying(path, [=] { return fileCreate(path, mode, attributes); });
}

FileHandle fileOpenAppendRetry(const char* path, uint8_t mode) {
    return openRetrying(path, [=] { return fileOpenAppend(path, mode); });
}

namespace {

// The policy's part of a read whose first attempt answered first: that attempt counts
// as the loop's first, so that what follows is what the loop alone would have done.
[[gnu::noinline]] int16_t readRetrying(FileHandle handle, void* buffer, uint16_t count, int16_t first) {
    int16_t n = first;
    bool made = true;
    const bool settled = transferRetrying(handle, kVerbReading, [&] {
        if (!std::exchange(made, false)) n = fileRead(handle, buffer, count);
        // A short read is the end of the file: never retried, the caller sees the count.
        return n == static_cast<int32_t>(count) || fileErrorState().code == plat::kCodeShortRead;
    });
    return settled ? n : int16_t{-1};
}

}  // namespace

// A whole count at the first attempt, the common answer, needs nothing of the policy.
int16_t fileReadRetry(FileHandle handle, void* buffer, uint16_t count) {
    const int16_t first = fileRead(handle, buffer, count);
    if (first == static_cast<int32_t>(count)) return first;
    return readRetrying(handle, buffer, count, first);
}

// No conversion writes through here (their records take fileAppend): the plain loop will do.
int16_t fileWriteRetry(FileHandle handle, const void* buffer, uint16_t count) {
    const bool written = transferRetrying(
        handle, kVerbWriting, [&] { return fileWrite(handle, buffer, count) == static_cast<int32_t>(count); });
    return written ? 0 : -1;
}
