// Until the terminal renderer is in place the program always runs in plain mode.
#include "platform/host/terminal.h"

namespace host {

bool terminalStart(EmulatedVideo&, plat::Services&) { return false; }
void terminalStop() {}
void terminalSuspend() {}
void terminalResume() {}
bool terminalActive() { return false; }

}  // namespace host
