// The host for the command-line tools beside the program (zantex-inspect): POSIX files, plain
// standard output and standard error, and the plain console services behind the line reader's
// error window (key waits read standard input). Never the full-screen terminal.
#pragma once
#include "platform/stream.h"

namespace host {

void toolHostStart();
plat::ConsoleStream& toolStandardOutput();
plat::ConsoleStream& toolStandardError();

}  // namespace host
