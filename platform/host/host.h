// Installs the real host services: POSIX files, processes, the clock, and the terminal or plain streams.
#pragma once

namespace host {

void hostStart();
void hostStop();

}  // namespace host
