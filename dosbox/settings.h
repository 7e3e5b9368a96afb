// What the bridge takes from its environment.
#pragma once
#include <string>

#include "fileio/dospath.h"

namespace bridge {

inline constexpr long kDefaultTimeoutSeconds = 3600;

struct BridgeSettings {
    DriveMap drives;              // ZANTEX_DRIVES, parsed as ZANTEX parses it
    int badDriveEntries = 0;
    bool homeSet = false;
    std::string home;             // WCHOME: a DOS path on a mapped drive, or a host folder
    std::string tool;             // ZANTEX_DOS_TOOL: host path of the DOS program ("" = search)
    long timeoutSeconds = kDefaultTimeoutSeconds;
    bool timeoutBad = false;      // ZANTEX_DOS_TIMEOUT set but not a whole number of seconds > 0
};

BridgeSettings readSettings();

// True when home names a drive ("C:..."), so it is a DOS path and not a host folder.
bool isDosPath(const std::string& home);

}  // namespace bridge
