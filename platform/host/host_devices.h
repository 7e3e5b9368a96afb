// The devices that the program and the tools beside it install alike: POSIX files, processes
// and break keys, the clock, the text output, the directories, the log file and the emulated
// screen, and the plain console (keys from standard input, no sound) for a run that no terminal
// draws. Each program keeps one set for its whole run.
#pragma once
#include "platform/host/emulated_video.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_directories.h"
#include "platform/host/host_logfile.h"
#include "platform/host/plain_console.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_process.h"
#include "platform/host/text_output.h"
#include "platform/platform.h"

namespace host {

struct HostDevices {
    PosixFiles files;
    EmulatedVideo video;
    HostClock clock;
    PosixProcess process;
    PosixBreaks breaks;
    HostTextOutput textOutput;
    HostDirectories directories;
    HostLogFile logFile;

    PlainStream plainStream;
    PlainKeyboard plainKeyboard{plainStream};
    PlainMultitasker plainMultitasker{plainKeyboard};
    SilentSpeaker silentSpeaker;

    // Every device but the console's: keyboard, stream, speaker and multitasker are left empty.
    plat::Services withoutConsole();
    // Every device, the console the plain one.
    plat::Services withPlainConsole();
};

}  // namespace host
