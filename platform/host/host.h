// Installs the real host services: POSIX files, processes, the clock, and the terminal or plain streams.
#pragma once

namespace host {

enum class Screen { TerminalWhenInteractive, Plain };

void hostStart(Screen screen = Screen::TerminalWhenInteractive);
void hostStop();

}  // namespace host
