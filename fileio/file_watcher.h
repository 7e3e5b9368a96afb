// Someone who wants to know what the file layer meets on its way: a call that failed and the
// host's reason for it, a later call on the same file that went through, the error window shown
// and answered, an operation given up on. The layer only tells; what is kept, logged or reported,
// and for how long, is the watcher's. The run of a switch (run/switch_run.h) watches this way.
#pragma once
#include <cstdint>
#include <string>

// How the error window was closed.
enum class WindowAnswer : uint8_t {
    KeyPressed,   // a window without countdown: the operation fails
    GivenUp,      // ESC during the countdown
    TryingAgain,  // the countdown ran out, or a key other than ESC
};

// Why the retry policy gave up: the operation fails.
enum class GiveUp : uint8_t {
    NobodyToAsk,  // the policy never asks (zantex-inspect)
    NotRetried,   // a failure that waiting cannot help, shown once
    InputEnded,   // countdowns that input at its end can never cancel
    Cancelled,    // ESC during the countdown
};

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // A call on path failed (verb: "open", "create", "read", "write", "close", "reopen") and the
    // host said why. true: the watcher now holds failures and wants to hear of recoveries.
    virtual bool failed(const char* verb, const char* path, const std::string& reason) = 0;
    // A later call on path went through. Told only while the watcher holds failures (the last
    // answer of failed or recovered), so that a good read or write tests one flag. true: it still does.
    virtual bool recovered(const char* path) = 0;
    // The error window shows line ("(2:3) Error Opening File - File not found") for path.
    virtual void windowShown(const char* line, const char* path) = 0;
    virtual void windowClosed(WindowAnswer answer) = 0;
    virtual void gaveUp(GiveUp why) = 0;
};

namespace filewatch_detail {
extern FileWatcher* watcher;
extern bool failuresHeld;
}  // namespace filewatch_detail

// Tells watcher from now on (nullptr: nobody); it holds no failures yet.
void fileWatch(FileWatcher* watcher);
FileWatcher* fileWatcher();
