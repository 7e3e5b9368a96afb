// The export tool's exit status: anything but 0 is told on standard error, with the tool's own
// last line (its name in front left out), and fails the switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/tool.h"
#include "platform/fake/fake_directories.h"
#include "run/outcome.h"
#include "run/switch_run.h"
#include "tests/support/fake_console.h"

namespace {

TEST(ToolStatus, EveryStatusButZeroIsToldAndFailsTheSwitch) {
    fake::FakeConsole console;
    fake::FakeLogFile log;
    plat::Services s = plat::services();
    s.logFile = &log;
    plat::install(s);
    struct Case {
        int status;
        bool onPath;
        std::string errorLine;  // the tool's last line of standard error
        std::vector<std::string> told;
    } cases[] = {
        {0, true, "UTIEXPRT: conference 7 exported", {}},
        {1, true, "", {"zantex: UTIEXPRT exited with status 1"}},
        {126, true, "", {"zantex: UTIEXPRT exited with status 126"}},
        {127, false, "sh: 1: UTIEXPRT: not found", {"zantex: UTIEXPRT not found on PATH"}},  // the shell's answer
        {127,
         true,
         "UTIEXPRT: dosbox is not installed (Debian package dosbox)",  // the tool's own answer
         {"zantex: UTIEXPRT exited with status 127: dosbox is not installed (Debian package dosbox)"}},
        {1,
         true,
         "cannot open W:\\EXPORT\\CONF7.TXT",
         {"zantex: UTIEXPRT exited with status 1: cannot open W:\\EXPORT\\CONF7.TXT"}},
        {130, true, "", {"zantex: UTIEXPRT exited with status 130"}},
        {-1, true, "", {"zantex: UTIEXPRT could not be started"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        log.notices.clear();
        console.process.runResults = {c.status};
        console.process.errorLine = c.errorLine;
        console.process.commandsOnPath.clear();
        if (c.onPath) console.process.commandsOnPath.insert("UTIEXPRT");
        runBegin();
        runExportTool("C:\\WC30", 7);
        switchEnd();
        EXPECT_EQ(console.process.commands.back(), "UTIEXPRT 7 0 utimsgs.txt");
        EXPECT_EQ(log.notices, c.told);
        EXPECT_EQ(outcomeHasFailed(), c.status != 0);
    }
}

}  // namespace
