#include "platform/host/tool_host.h"

#include <unistd.h>

#include "platform/host/emulated_video.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_directories.h"
#include "platform/host/host_logfile.h"
#include "platform/host/plain_console.h"
#include "platform/host/posix_files.h"
#include "platform/host/posix_process.h"
#include "platform/host/raw_stream.h"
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
PlainStream keyStream;
PlainKeyboard keyboard(keyStream);
PlainMultitasker multitasker(keyboard);
SilentSpeaker speaker;
HostDirectories directories;
HostLogFile logFile;
RawStream standardOutput(STDOUT_FILENO);
RawStream standardError(STDERR_FILENO);

}  // namespace

void toolHostStart() {
    plat::Services services;
    services.files = &files;
    services.video = &video;
    services.keyboard = &keyboard;
    services.clock = &clock;
    services.speaker = &speaker;
    services.process = &process;
    services.breaks = &breaks;
    services.stream = &standardError;  // the error window's lines, should one open
    services.textOutput = &textOutput;
    services.multitasker = &multitasker;
    services.directories = &directories;
    services.logFile = &logFile;
    plat::install(services);
}

plat::ConsoleStream& toolStandardOutput() { return standardOutput; }
plat::ConsoleStream& toolStandardError() { return standardError; }

}  // namespace host
