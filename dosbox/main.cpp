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

#include "dosbox/dos_names.h"
#include "dosbox/drive_plan.h"
#include "dosbox/emulator.h"
#include "dosbox/exit_codes.h"
#include "dosbox/handback.h"
#include "dosbox/run_files.h"
#include "dosbox/scratch.h"
#include "dosbox/settings.h"
#include "dosbox/tool_search.h"
#include "platform/host/host_directories.h"
#include "platform/platform.h"

namespace {

using namespace bridge;

constexpr const char* kUsage =
    "usage: UTIEXPRT N M FILE\n"
    "Runs the Wildcat! export tool (a DOS program) under DOSBox in the current folder, with WCHOME\n"
    "set to the Wildcat! home: a DOS path on a drive of ZANTEX_DRIVES, or a host folder.\n"
    "The program: ZANTEX_DOS_TOOL, else UTIEXPRT.EXE or UTIEXPRT.COM in the Wildcat! home.\n"
    "ZANTEX_DOS_TIMEOUT: seconds before the emulator is stopped (default 3600).\n"
    "ZANTEX_DOS_CYCLES: DOSBox's emulated cycles per millisecond, or max (default 1000000).\n"
    "Exit status: the DOS program's; 124 timed out, 125 DOSBox could not be set up or started,\n"
    "126 no DOS program, 127 dosbox not installed.\n";
constexpr const char* kLoadedConfig = "CONFIG:Loading primary settings from config file ";
constexpr size_t kLongestNumber = 6;  // "-32768"

void say(const std::string& text) { std::fprintf(stderr, "UTIEXPRT: %s\n", text.c_str()); }

bool isNumber(const char* text) {
    const char* digits = text[0] == '-' ? text + 1 : text;
    return *digits != '\0' && std::strlen(text) <= kLongestNumber &&
           std::strspn(digits, "0123456789") == std::strlen(digits);
}

bool fileContains(const std::string& path, const std::string& text) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::string all;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) all.append(chunk, got);
    std::fclose(in);
    return all.find(text) != std::string::npos;
}

// One run of the emulator, from the prepared plan to the status the bridge exits with.
class BridgeRun {
public:
    BridgeRun(const std::string& currentFolder, const std::string& file) : current_(currentFolder), file_(file) {}

    int fail(const Failure& failure, bool withLog) {
        clearWritten(current_, file_);
        say(failure.message);
        if (withLog) showLog(folder_.log());
        return failure.exitCode;
    }

    int run(const BridgeSettings& settings, const std::string& hostHome, const std::string& program,
            const DosCommand& command) {
        if (!scratch_.create()) return fail({kExitNoEmulator, "cannot make a temporary folder"}, false);
        folder_.root = scratch_.path();
        DrivePlan plan;
        Failure failure;
        if (!planDrives(settings, hostHome, program, current_, folder_.dos(), &plan, &failure) ||
            !writeRunFiles(folder_, plan, command, settings.cycles, &failure))
            return fail(failure, false);
        endIfSignalled();
        const EmulatorResult result =
            runEmulator({folder_.config(), folder_.home(), folder_.log(), settings.timeoutSeconds});
        switch (result.end) {
            case EmulatorEnd::NotFound:
                return fail({kExitNoDosbox, "dosbox is not installed (Debian package dosbox)"}, false);
            case EmulatorEnd::NotStarted:
                return fail({kExitNoEmulator, "dosbox could not be started"}, true);
            case EmulatorEnd::TimedOut:
                return fail({kExitTimedOut, "the DOS program did not end within " +
                                                std::to_string(settings.timeoutSeconds) +
                                                " seconds (ZANTEX_DOS_TIMEOUT); the emulator was stopped"},
                            true);
            case EmulatorEnd::Signalled:
                endBySignal(result.signalNumber);
            case EmulatorEnd::Exited:
                break;
        }
        if (result.exitStatus != 0)
            return fail({kExitNoEmulator, "dosbox failed (status " + std::to_string(result.exitStatus) + ")"}, true);
        // A -conf file DOSBox cannot read is passed over in silence for ~/.dosbox's.
        if (!fileContains(folder_.log(), kLoadedConfig + folder_.config()))
            return fail({kExitNoEmulator, "dosbox did not load its configuration " + folder_.config()}, true);
        passOutput(folder_.output());
        int level = 0;
        bool missing = false;
        if (!readErrorLevel(folder_.status(), &level, &missing)) {
            if (missing) return fail({kExitNoProgram, "DOS did not find the program " + plan.dosProgram}, true);
            return fail({kExitNoEmulator, "the emulator ended before the DOS program's exit code was written"}, true);
        }
        handBack(current_, file_);
        endIfSignalled();
        return level;
    }

private:
    // Ends by a signal that came while the bridge was busy, as it would have ended in the wait.
    void endIfSignalled() {
        if (const int signalNumber = takePendingEndingSignal(); signalNumber != 0) endBySignal(signalNumber);
    }

    [[noreturn]] void endBySignal(int signalNumber) {
        clearWritten(current_, file_);
        scratch_.remove();
        bridge::endBySignal(signalNumber);
    }

    std::string current_;
    std::string file_;
    Scratch scratch_;
    RunFolder folder_;
};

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
    if (settings.timeoutBad) say("ZANTEX_DOS_TIMEOUT is not a number of seconds; " + std::to_string(kDefaultTimeoutSeconds) + " is used");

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
    return run.run(settings, hostHome, program, {argv[1], argv[2], dosUpper(argv[3])});
}
