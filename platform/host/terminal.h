// Full-screen mode: the emulated text screen shown on a real terminal, keys decoded from it.
#pragma once
#include "platform/platform.h"

namespace host {

class EmulatedVideo;

// Takes over the terminal when standard input and output are both terminals (and TERM is
// usable); fills in video, keyboard, stream, speaker and multitasker. False: stay in plain mode.
bool terminalStart(EmulatedVideo& video, plat::Services& services);
// Presents the screen once more, restores the terminal's modes and leaves the run's text on it.
void terminalStop();
// Hands the terminal back in its normal modes for a child process, and takes it again.
void terminalSuspend();
void terminalResume();
bool terminalActive();

}  // namespace host
