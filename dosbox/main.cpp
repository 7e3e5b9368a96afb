// UTIEXPRT: runs the Wildcat! export tool, a DOS program, under DOSBox, as ZANTEX's /MSGS
// calls it: "UTIEXPRT N M FILE" in the folder where FILE must appear, with WCHOME set.
//
// A C++ program rather than a shell script, because it must hold a time limit, end the emulator
// and clean up on every signal, and never outlive its caller; those need exact process control.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dosbox/bridge_run.h"
#include "dosbox/dos_names.h"
#include "dosbox/emulator.h"
#include "dosbox/exit_codes.h"
#include "dosbox/handback.h"
#include "dosbox/settings.h"
#include "dosbox/tool_search.h"
#include "encode/ascii_case.h"
#include "platform/host/host_directories.h"
#include "platform/platform.h"

namespace {

using namespace bridge;

constexpr const char* kUsage =
    "usage: UTIEXPRT N M FILE\n"
    "Runs the Wildcat! export tool (a DOS program) under DOSBox in the current\n"
    "folder, with WCHOME set to the Wildcat! home: a DOS path on a drive of\n"
    "ZANTEX_DRIVES, or a host folder.\n"
    "The program: ZANTEX_DOS_TOOL, else UTIEXPRT.EXE or UTIEXPRT.COM in the home.\n"
    "ZANTEX_DOS_TIMEOUT: seconds before the emulator is stopped (default 3600).\n"
    "ZANTEX_DOS_CYCLES: emulated cycles per millisecond, or max (default 1000000).\n"
    "Exit status: the DOS program's; 124 timed out, 125 DOSBox could not be set up\n"
    "or started, 126 no DOS program, 127 dosbox not installed.\n";
constexpr size_t kLongestNumber = 6;  // "-32768"

bool isNumber(const char* text) {
    const char* digits = text[0] == '-' ? text + 1 : text;
    return *digits != '\0' && std::strlen(text) <= kLongestNumber &&
           std::strspn(digits, "0123456789") == std::strlen(digits);
}

}  // namespace

int main(int argc, char** argv) {
    blockEndingSignals();
    followParent();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 4 || !isNumber(argv[1]) || !isNumber(argv[2]) || std::strchr(argv[3], '/') != nullptr ||
        !isDosName(argv[3])) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const BridgeSettings settings = readSettings();
    if (settings.badDriveEntries > 0) say("ZANTEX_DRIVES: entries other than LETTER=FOLDER are ignored");
    if (settings.cyclesBad)
        say("ZANTEX_DOS_CYCLES is neither max nor a number of cycles; " + std::to_string(kDefaultCycles) + " is used");
    if (settings.timeoutBad)
        say("ZANTEX_DOS_TIMEOUT is not a number of seconds; " + std::to_string(kDefaultTimeoutSeconds) + " is used");

    host::HostDirectories directories;
    plat::Services services;
    services.directories = &directories;
    plat::install(services);

    char* current = getcwd(nullptr, 0);
    if (current == nullptr) {
        say("cannot read the current folder");
        return kExitNoEmulator;
    }
    const std::string currentFolder = current;
    std::free(current);
    // From here on the folder holds this run's file or none: a stale one must not be converted.
    clearWritten(currentFolder, argv[3]);
    std::string hostHome, program;
    Failure failure;
    if (!resolveHome(settings, &hostHome, &failure) || !findDosProgram(settings.tool, hostHome, &program, &failure)) {
        say(failure.message);
        return failure.exitCode;
    }
    BridgeRun run(currentFolder, argv[3]);
    return run.run(settings, hostHome, program, {argv[1], argv[2], asciiUpper(std::string(argv[3]))});
}
