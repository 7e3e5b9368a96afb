// Break and critical-error handlers: a conversion runs to its end once started, and a failing
// device makes the file operation fail instead of stopping the program or asking the operator.
#pragma once
#include <cstdint>

#include "platform/files.h"

// Device error number that the critical handler answers with a retry, recording nothing.
inline constexpr uint8_t kDeviceErrorAlwaysRetry = 0x24;

// Saves the break behaviour and the critical handler in place, ignores the break keys from now
// on, installs sysCriticalError, and registers sysRestoreHandlers to run at program end.
void sysInstallHandlers();
// Puts back what sysInstallHandlers saved; does nothing when it has not run.
void sysRestoreHandlers();
// The break handler: returns at once, so the interrupted work simply goes on.
void sysIgnoreBreak();
// Records a device error in CriticalErrorRecord and answers fail (retry for error 0x24).
plat::CriticalAnswer sysCriticalError(uint8_t deviceError, uint8_t flags);
