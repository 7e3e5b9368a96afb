#include "fileio/handlers.h"

#include "fileio/file.h"
#include "platform/platform.h"

namespace {

// What was in place before the installation. The break behaviour itself is kept by the host's
// break service; here only whether it was taken over, and the previous critical handler.
struct SavedHandlers {
    bool installed = false;
    plat::CriticalErrorHandler critical = nullptr;
};

SavedHandlers saved;

}  // namespace

void sysInstallHandlers() {
    // A second installation would save our own handlers as the previous ones.
    if (saved.installed) return;
    plat::breaks().ignoreBreaks();
    saved.critical = plat::files().setCriticalErrorHandler(sysCriticalError);
    saved.installed = true;
    // Registered with every installation: a restoration that finds nothing installed does nothing.
    plat::process().atExit(sysRestoreHandlers);
}

void sysRestoreHandlers() {
    if (!saved.installed) return;
    // Keyboard break and system break first, then the critical handler.
    plat::breaks().restoreBreaks();
    plat::files().setCriticalErrorHandler(saved.critical);
    saved = SavedHandlers{};
}

plat::CriticalAnswer sysCriticalError(uint8_t deviceError, uint8_t flags) {
    if (deviceError == plat::kDeviceErrorAlwaysRetry) return plat::CriticalAnswer::Retry;
    CriticalErrorRecord& record = criticalErrorRecord();
    record.deviceCode = deviceError;
    // The action the retry policy decides on: wait and retry, or abort after clean-up.
    record.action = (flags & plat::kCriticalRetryAllowed) ? plat::kActionWaitRetry : plat::kActionAbortCleanup;
    return plat::CriticalAnswer::Fail;
}
