// The bridge's own exit statuses; every other status is the DOS program's ERRORLEVEL.
#pragma once
#include <string>

namespace bridge {

inline constexpr int kExitUsage = 2;         // not called as UTIEXPRT N M FILE
inline constexpr int kExitTimedOut = 124;    // ZANTEX_DOS_TIMEOUT passed; the emulator was stopped
inline constexpr int kExitNoEmulator = 125;  // DOSBox could not be set up, started or configured
inline constexpr int kExitNoProgram = 126;   // no DOS program to run
inline constexpr int kExitNoDosbox = 127;    // dosbox is not installed

// A way out before or around the emulator: the status and the line that says why.
struct Failure {
    int exitCode = 0;
    std::string message;
};

}  // namespace bridge
