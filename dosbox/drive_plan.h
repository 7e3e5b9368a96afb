// The drives of one emulator run: the BBS's drives, the bridge's own, and where WCHOME, the
// current folder and the DOS program are seen from DOS.
#pragma once
#include <string>
#include <vector>

#include "dosbox/exit_codes.h"
#include "dosbox/settings.h"

namespace bridge {

struct Mount {
    char letter = 0;
    std::string folder;  // host folder
};

struct DrivePlan {
    std::vector<Mount> mounts;
    char workLetter = 0;      // the bridge's private folder: the batch file, output, exit code
    char currentLetter = 0;   // the current folder, made current so FILE lands there
    std::string dosHome;      // WCHOME as the DOS program gets it
    std::string hostHome;     // the host folder of WCHOME
    std::string dosProgram;   // the DOS program's DOS path
    std::string programCopy;  // host path to copy into the private folder under dosProgram's name, or ""
};

// The host folder of WCHOME: a DOS path is looked up case-blind under its mapped drive.
bool resolveHome(const BridgeSettings& settings, std::string* hostHome, Failure* failure);

// Plans the drives for the DOS program at program (host path), run in currentFolder, with the
// bridge's private folder workFolder. Every mapped folder must exist.
bool planDrives(const BridgeSettings& settings, const std::string& hostHome, const std::string& program,
                const std::string& currentFolder, const std::string& workFolder, DrivePlan* plan, Failure* failure);

}  // namespace bridge
