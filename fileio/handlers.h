// Break and critical-error handlers: a conversion runs to its end once started, and a failing
// device makes the file operation fail instead of stopping the program or asking the operator.
#pragma once
#include <cstdint>

#include "platform/files.h"

// Saves the break behaviour and the critical handler in place, ignores the break keys from now
// on, installs sysCriticalError, and registers sysRestoreHandlers to run at program end.
void sysInstallHandlers();
// Puts back what sysInstallHandlers saved; does nothing when it has not run.
void sysRestoreHandlers();
// Records a device error in CriticalErrorRecord and answers fail (retry for error 0x24).
plat::CriticalAnswer sysCriticalError(uint8_t deviceError, uint8_t flags);
