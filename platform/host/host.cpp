#include "platform/host/host.h"

#include <csignal>
#include <cstdlib>

#include "platform/host/emulated_video.h"
#include "platform/host/host_directories.h"
#include "platform/host/host_logfile.h"
#include "platform/host/host_clock.h"
#include "platform/host/plain_console.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_process.h"
#include "platform/host/terminal.h"
#include "platform/host/text_output.h"
#include "platform/platform.h"

namespace host {

namespace {

PosixFiles files;
EmulatedVideo video;
HostClock clock;
PosixProcess process;
PosixBreaks breaks;
HostTextOutput textOutput;
PlainStream plainStream;
PlainKeyboard plainKeyboard(plainStream);
PlainMultitasker plainMultitasker(plainKeyboard);
SilentSpeaker silentSpeaker;
HostDirectories directories;
HostLogFile logFile;
bool started = false;

void flushBeforeChild() { plat::stream().flush(); }

void stopAtExit() { hostStop(); }

}  // namespace

void hostStart(Screen screen) {
    if (started) return;
    started = true;
    // A file-size limit shows as a short write, and a closed output pipe never kills a
    // conversion half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    plat::Services services;
    services.files = &files;
    services.clock = &clock;
    services.process = &process;
    services.breaks = &breaks;
    services.textOutput = &textOutput;
    services.video = &video;
    services.directories = &directories;
    services.logFile = &logFile;
    if (screen == Screen::TerminalWhenInteractive && terminalStart(video, services)) {
        setChildHooks(terminalSuspend, terminalResume);
    } else {
        services.keyboard = &plainKeyboard;
        services.stream = &plainStream;
        services.multitasker = &plainMultitasker;
        services.speaker = &silentSpeaker;
        setChildHooks(flushBeforeChild, nullptr);
        setChildQuiet(true);
    }
    plat::install(services);
    std::atexit(stopAtExit);
}

void hostStop() {
    if (!started) return;
    started = false;
    plat::stream().flush();
    if (terminalActive()) terminalStop();
}

}  // namespace host
