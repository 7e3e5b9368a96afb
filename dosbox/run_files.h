// The files one emulator run is driven by, in the bridge's private folder.
#pragma once
#include <string>

#include "dosbox/drive_plan.h"
#include "dosbox/exit_codes.h"

namespace bridge {

// The private folder's layout.
struct RunFolder {
    std::string root;
    std::string home() const { return root + "/home"; }    // DOSBox's HOME
    std::string links() const { return root + "/links"; }  // one link per drive, named by its letter
    std::string dos() const { return root + "/dos"; }      // the bridge's own drive
    std::string config() const { return root + "/dosbox.conf"; }
    std::string log() const { return root + "/dosbox.log"; }
    std::string output() const { return dos() + "/OUT.TXT"; }  // the DOS program's standard output
    std::string status() const { return dos() + "/RC.TXT"; }   // its ERRORLEVEL, or the missing mark
};

// What RC.TXT holds when DOS could not see the program.
inline constexpr const char* kMissingMark = "missing";

// The command the DOS program is run with: its arguments as they reach it.
struct DosCommand {
    std::string conference;
    std::string second;
    std::string file;  // upper-case 8.3 name
};

// Makes home, links and dos; writes the configuration (with DOSBox's cycles setting) and the
// batch file.
bool writeRunFiles(const RunFolder& folder, const DrivePlan& plan, const DosCommand& command, const std::string& cycles,
                   Failure* failure);

}  // namespace bridge
