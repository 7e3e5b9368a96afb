// The host's answer to the extended error query: POSIX errors in the DOS numbering.
#pragma once
#include <cstdint>

#include "platform/files.h"

namespace host {

using plat::FileOp;

// The DOS extended error for errno after a failed call.
plat::ExtendedError extendedErrorFor(int errnoValue);

// Device errors: failures the critical-error handler is asked about.
struct DeviceError {
    bool isDevice = false;
    uint8_t deviceError = 0;  // device error number 0..17
    uint8_t flags = 0;        // kCriticalRetryAllowed
};
// Reads and writes have device errors of their own; every other operation shares one.
DeviceError deviceErrorFor(int errnoValue, FileOp op);

}  // namespace host
