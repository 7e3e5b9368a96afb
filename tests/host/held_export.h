// A Wildcat! home whose conference 1 is one exported record, its file held open by this process
// with sharing denied: the other program that keeps the export file, so that the message
// conversion's open of it (the export tool stand-in links this very file into place) waits in
// the error window.
#pragma once
#include <string>
#include <vector>

#include "platform/host/posix_files.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace testhost {

// The error window's lines for that open.
inline const std::vector<std::string> kSharingViolationWindow = {
    "(32:2) Error Opening File - Sharing violation",
    "utimsgs.txt",
    "Automatic retry in 10 seconds.  Press ESC to cancel.",
};

class HeldExport {
public:
    explicit HeldExport(const std::string& home);
    ~HeldExport() { release(); }
    HeldExport(const HeldExport&) = delete;
    HeldExport& operator=(const HeldExport&) = delete;

    bool held() const { return handle_ >= 0; }
    // The other program lets go.
    void release();
    const std::string& exportPath() const { return exportPath_; }

private:
    host::PosixFiles holder_;
    std::string exportPath_;
    int handle_ = -1;
};

// A shell command that converts conference 1 of home into target, the export tool stand-in
// first on the path.
std::string msgsCommand(const std::string& home, const std::string& target);

// That conversion of dir/wc into dir/OUT.MSG started in a terminal of the given size while the
// export file is held; tail follows the program on the shell's command line.
class HeldExportTerminal {
public:
    HeldExportTerminal(int columns, int rows, const std::string& tail = "");

    ScratchDir dir;
    HeldExport held;
    TmuxScenario terminal;
};

}  // namespace testhost
