// The seam between the system and its host: one set of services, real or fake.
#pragma once
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/logfile.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "platform/video.h"

namespace plat {

struct Services {
    FileServices* files = nullptr;
    VideoBios* video = nullptr;
    KeyboardBios* keyboard = nullptr;
    Clock* clock = nullptr;
    Speaker* speaker = nullptr;
    Process* process = nullptr;
    BreakServices* breaks = nullptr;
    ConsoleStream* stream = nullptr;
    TextOutputServices* textOutput = nullptr;
    Multitasker* multitasker = nullptr;
    DirectoryServices* directories = nullptr;
    LogFileServices* logFile = nullptr;
};

namespace platform_detail {
extern Services installed;
}

// The services in force; the host or a test installs them before the system runs. Inline:
// every file call and every drawn count goes through it.
inline Services& services() { return platform_detail::installed; }
void install(const Services& services);

inline FileServices& files() { return *services().files; }
inline VideoBios& video() { return *services().video; }
inline KeyboardBios& keyboard() { return *services().keyboard; }
inline Clock& clock() { return *services().clock; }
inline Speaker& speaker() { return *services().speaker; }
inline Process& process() { return *services().process; }
inline BreakServices& breaks() { return *services().breaks; }
inline ConsoleStream& stream() { return *services().stream; }
inline TextOutputServices& textOutput() { return *services().textOutput; }
inline Multitasker& multitasker() { return *services().multitasker; }
inline DirectoryServices& directories() { return *services().directories; }
inline LogFileServices& logFile() { return *services().logFile; }

}  // namespace plat
