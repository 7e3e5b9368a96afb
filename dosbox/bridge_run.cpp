#include "dosbox/bridge_run.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "dosbox/drive_plan.h"
#include "dosbox/emulator.h"
#include "dosbox/exit_codes.h"
#include "dosbox/handback.h"
#include "encode/ascii_case.h"
#include "platform/host/signals.h"

namespace bridge {

namespace {

constexpr const char* kLoadedConfig = "CONFIG:Loading primary settings from config file ";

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

}  // namespace

int BridgeRun::fail(const Failure& failure, bool withLog) {
    clearWritten(current_, file_);
    // The reason comes last: it is the line the caller keeps (ZANTEX shows it with the status).
    if (withLog) showLog(folder_.log());
    say(failure.message);
    return failure.exitCode;
}

int BridgeRun::run(const BridgeSettings& settings, const std::string& hostHome, const std::string& program,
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
    case EmulatorEnd::NotFound: return fail({kExitNoDosbox, "dosbox is not installed (Debian package dosbox)"}, false);
    case EmulatorEnd::NotStarted: return fail({kExitNoEmulator, "dosbox could not be started"}, true);
    case EmulatorEnd::TimedOut:
        return fail({kExitTimedOut, "the DOS program did not end within " + std::to_string(settings.timeoutSeconds) +
                                        " seconds (ZANTEX_DOS_TIMEOUT); the emulator was stopped"},
                    true);
    case EmulatorEnd::Signalled: endBySignal(result.signalNumber);
    case EmulatorEnd::Exited: break;
    }
    if (result.exitStatus != 0)
        return fail({kExitNoEmulator, "dosbox failed (status " + std::to_string(result.exitStatus) + ")"}, true);
    // A -conf file DOSBox cannot read is passed over in silence for ~/.dosbox's.
    if (!fileContains(folder_.log(), kLoadedConfig + folder_.config()))
        return fail({kExitNoEmulator, "dosbox did not load its configuration " + folder_.config()}, true);
    const std::string lastOutputLine = passOutput(folder_.output());
    int level = 0;
    bool missing = false;
    if (!readErrorLevel(folder_.status(), &level, &missing)) {
        if (missing) return fail({kExitNoProgram, "DOS did not find the program " + plan.dosProgram}, true);
        return fail({kExitNoEmulator, "the emulator ended before the DOS program's exit code was written"}, true);
    }
    handBack(current_, file_);
    endIfSignalled();
    // The program's own reason, on the stream whose last line the caller keeps: in full-screen
    // mode ZANTEX's restored screen covers what the program printed.
    if (level != 0 && !lastOutputLine.empty()) {
        // A line that names the program already would name it twice.
        constexpr std::string_view kOwnName = "UTIEXPRT: ";
        if (lastOutputLine.size() > kOwnName.size() &&
            equalsIgnoringCase(std::string_view(lastOutputLine).substr(0, kOwnName.size()), kOwnName))
            std::fprintf(stderr, "%s\n", lastOutputLine.c_str());
        else
            say(lastOutputLine);
    }
    return level;
}

// Ends by a signal that came while the bridge was busy, as it would have ended in the wait.
void BridgeRun::endIfSignalled() {
    if (const int signalNumber = takePendingEndingSignal(); signalNumber != 0) endBySignal(signalNumber);
}

void BridgeRun::endBySignal(int signalNumber) {
    clearWritten(current_, file_);
    scratch_.remove();
    host::endBySignal(signalNumber);
}

}  // namespace bridge
