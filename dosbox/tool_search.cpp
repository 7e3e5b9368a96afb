/*
 * Picks the host path of the DOS program to run: the configured one if there is one, else the
 * first fitting name in the home folder, with a Failure filled in when neither gives a file.
 */
#include "dosbox/tool_search.h"

#include <sys/stat.h>

#include "dosbox/dos_names.h"

namespace bridge {

namespace {

// Searched in this order, so the EXE wins when both are present.
constexpr const char* kProgramNames[] = {"UTIEXPRT.EXE", "UTIEXPRT.COM"};

// stat follows links, so a link to a regular file is accepted.
bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool findDosProgram(const std::string& toolSetting, const std::string& homeFolder, std::string* program,
                    Failure* failure) {
    // A setting that names no file ends the search; the home is not tried instead, so a mistyped
    // path cannot quietly run another program.
    if (!toolSetting.empty()) {
        if (isFile(toolSetting)) {
            *program = toolSetting;
            return true;
        }
        *failure = {kExitNoProgram, "no DOS program at " + toolSetting + " (ZANTEX_DOS_TOOL)"};
        return false;
    }
    for (const char* name : kProgramNames) {
        std::string found;
        const Lookup lookup = findIgnoringCase(homeFolder, name, &found);
        // Ambiguity stops the search at once, even if a single UTIEXPRT.COM would have matched
        // next.
        if (lookup == Lookup::Ambiguous) {
            *failure = {kExitNoProgram, std::string("more than one ") + name + " (in different case) in " + homeFolder +
                                            "; set ZANTEX_DOS_TOOL"};
            return false;
        }
        // The path is built from the name as found, since the host may tell case apart. A folder
        // called UTIEXPRT.EXE fails isFile, and the loop moves on to the COM name.
        if (lookup == Lookup::Found && isFile(homeFolder + "/" + found)) {
            *program = homeFolder + "/" + found;
            return true;
        }
    }
    *failure = {kExitNoProgram, "no UTIEXPRT.EXE or UTIEXPRT.COM in " + homeFolder +
                                    " (the Wildcat! home); set ZANTEX_DOS_TOOL to the DOS program"};
    return false;
}

}  // namespace bridge
