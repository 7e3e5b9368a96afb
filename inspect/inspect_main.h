// zantex-inspect: looks inside the Wildcat! and Corvane files, previews a conversion, checks
// a result. The host installs the platform services; out and err are the two output streams.
#pragma once
#include "platform/stream.h"

inline constexpr int kInspectFine = 0;
inline constexpr int kInspectFileError = 1;  // the file has an error
inline constexpr int kInspectUsage = 2;      // wrong arguments, or the file cannot be opened

int inspectMain(int argc, char** argv, plat::ConsoleStream& out, plat::ConsoleStream& err);
