// The host's answer to the extended error query: POSIX errors in the DOS numbering.
#pragma once
#include <cstdint>

#include "platform/files.h"

namespace host {

enum class FileOp : uint8_t { Open, Create, Read, Write, Other };

// The DOS extended error for errno after a failed call.
plat::ExtendedError extendedErrorFor(int errnoValue);

// Device errors: failures the critical-error handler is asked about.
struct DeviceError {
    bool isDevice = false;
    uint8_t deviceError = 0;  // device error number 0..17
    uint8_t flags = 0;        // 0x10: retry allowed
};
DeviceError deviceErrorFor(int errnoValue, FileOp op);

inline constexpr uint8_t kCriticalRetryAllowed = 0x10;
inline constexpr uint16_t kCodeFailOnCritical = 83;
inline constexpr uint16_t kCodePathNotFound = 3;

}  // namespace host
