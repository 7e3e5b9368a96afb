// What passes between the DOS program's folders and the caller: the written file, its output
// and its exit code.
#pragma once
#include <string>

namespace bridge {

// Removes the files of folder that DOS would take for name (any case), as the program would
// overwrite them anyway: a stale one must not pass for this run's.
void clearWritten(const std::string& folder, const std::string& name);

// Gives the file the program wrote (DOSBox names new files in upper case) the name asked for.
// False when it wrote none.
bool handBack(const std::string& folder, const std::string& name);

// Copies the DOS program's captured output to standard output, CR LF turned into LF; its last
// line that holds more than blanks ("" for none).
std::string passOutput(const std::string& path);

// The ERRORLEVEL in the status file; false when the file is missing or holds something else.
// *missing is set when DOS did not find the program.
bool readErrorLevel(const std::string& path, int* level, bool* missing);

// Writes the file at path to standard error, for a run that failed.
void showLog(const std::string& path);

// Writes "UTIEXPRT: text" as a line on standard error.
void say(const std::string& text);

}  // namespace bridge
