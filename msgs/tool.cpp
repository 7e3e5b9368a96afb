#include "msgs/tool.h"

#include <cstdio>
#include <string>

#include "console/output.h"
#include "platform/platform.h"

// TODO(console): copy the screen with scrSave/scrRestore and note the cursor with
// curGetCol/curGetRow/curSetPos once the console's window and screen layer is merged.
void saveScreenAndCursor() {}
void restoreScreenAndCursor() {}

void runExportTool(const char* homeDir, int16_t conference) {
    const std::string assignment = std::string("WCHOME=") + homeDir;
    plat::process().setEnvironment(assignment.c_str());
    char command[48];
    std::snprintf(command, sizeof command, "UTIEXPRT %d 0 %s", conference, kExportFileName);
    // What was printed so far must be out before the tool writes to the same stream.
    conFlush();
    saveScreenAndCursor();
    plat::process().run(command);
    restoreScreenAndCursor();
}
