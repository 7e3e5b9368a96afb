// Running the outside export tool with the screen kept as it was.
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* kExportFileName = "utimsgs.txt";

// Copies the whole text screen (when room for the copy can be had) and notes the cursor.
void saveScreenAndCursor();
// Puts the copy back, releases it and returns the cursor to where it was.
void restoreScreenAndCursor();
// A status other than 0 is told on standard error, with the tool's last line of standard error
// behind it, and counts as a failure of the switch.
void noteToolStatus(int status, const std::string& lastErrorLine);
// Sets WCHOME=homeDir for the tool and runs "UTIEXPRT <conference> 0 utimsgs.txt", waiting
// for it. Only the number goes into the command line, so no typed text reaches the shell.
void runExportTool(const char* homeDir, int16_t conference);
