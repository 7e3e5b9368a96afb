#include "msgs/tool.h"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "console/output.h"
#include "console/screen.h"
#include "console/window.h"
#include "encode/ascii_case.h"
#include "msgs/msg_log.h"
#include "platform/platform.h"
#include "run/outcome.h"

namespace {

constexpr int kShellNotFound = 127;

// Held only while the tool runs.
ScreenImage* savedScreen = nullptr;
uint8_t savedColumn = 0;
uint8_t savedRow = 0;

std::string toolReason(const std::string& lastErrorLine) {
    // The tool's own name in front of its line would stand twice.
    constexpr std::string_view kOwnName = "UTIEXPRT: ";
    std::string_view reason = lastErrorLine;
    if (reason.size() > kOwnName.size() && equalsIgnoringCase(reason.substr(0, kOwnName.size()), kOwnName))
        reason.remove_prefix(kOwnName.size());
    return std::string(reason);
}

}  // namespace

void saveScreenAndCursor() {
    savedScreen = new (std::nothrow) ScreenImage;
    if (savedScreen != nullptr) scrSave(*savedScreen);
    savedColumn = curGetCol();
    savedRow = curGetRow();
}

void restoreScreenAndCursor() {
    if (savedScreen != nullptr) {
        scrRestore(*savedScreen);
        delete savedScreen;
        savedScreen = nullptr;
    }
    curSetPos(savedColumn, savedRow);
}

void noteToolStatus(int status, const std::string& lastErrorLine) {
    if (status == 0) return;
    // The shell's own "not found" is lost under the screen in full-screen mode. A tool that is
    // there may answer 127 itself (for a program it could not find in turn).
    if (status == kShellNotFound && !plat::process().findsCommand("UTIEXPRT")) {
        outcomeNotice("UTIEXPRT not found on PATH");
    } else if (status < 0) {
        outcomeNotice("UTIEXPRT could not be started");
    } else {
        // The restored screen covers what the tool printed: its last word is kept here.
        const std::string reason = toolReason(lastErrorLine);
        outcomeNotice("UTIEXPRT exited with status " + std::to_string(status) + (reason.empty() ? "" : ": " + reason));
    }
    outcomeFailed();
}

void runExportTool(const char* homeDir, int16_t conference) {
    const std::string assignment = std::string("WCHOME=") + homeDir;
    plat::process().setEnvironment(assignment.c_str());
    char command[48];
    std::snprintf(command, sizeof command, "UTIEXPRT %d 0 %s", conference, kExportFileName);
    // What was printed so far must be out before the tool writes to the same stream.
    conFlush();
    saveScreenAndCursor();
    const int status = plat::process().run(command);
    restoreScreenAndCursor();
    const std::string lastErrorLine = plat::process().lastErrorLine();
    msgLogTool(assignment.c_str(), command, status, lastErrorLine);
    noteToolStatus(status, lastErrorLine);
}
