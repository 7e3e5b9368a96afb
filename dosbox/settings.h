// What the bridge takes from its environment.
#pragma once
#include <string>

#include "fileio/dospath.h"

namespace bridge {

inline constexpr long kDefaultTimeoutSeconds = 3600;
// DOSBox 0.74 run headless with cycles=max spends about 0.7 ms on every DOS call (a 1 MB file
// written 64 bytes at a time: 21 s, against 0.7 s at this fixed rate). A fixed rate beyond what
// the host can emulate runs DOS code as fast as the host allows; the price is that the emulated
// clock falls behind while the DOS program computes. ZANTEX_DOS_CYCLES=max brings back max.
inline constexpr long kDefaultCycles = 1000000;

struct BridgeSettings {
    DriveMap drives;  // ZANTEX_DRIVES, parsed as ZANTEX parses it
    int badDriveEntries = 0;
    bool homeSet = false;
    std::string home;  // WCHOME: a DOS path on a mapped drive, or a host folder
    std::string tool;  // ZANTEX_DOS_TOOL: host path of the DOS program ("" = search)
    long timeoutSeconds = kDefaultTimeoutSeconds;
    bool timeoutBad = false;  // ZANTEX_DOS_TIMEOUT set but not a whole number of seconds > 0
    std::string cycles = "fixed " + std::to_string(kDefaultCycles);  // DOSBox's cycles setting
    bool cyclesBad = false;  // ZANTEX_DOS_CYCLES neither "max" nor a number of cycles per ms
};

BridgeSettings readSettings();

// True when home names a drive ("C:..."), so it is a DOS path and not a host folder.
bool isDosPath(const std::string& home);

}  // namespace bridge
