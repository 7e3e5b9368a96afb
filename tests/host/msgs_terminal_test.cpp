// The message conversion in a real terminal: the export tool talks to the terminal while it
// runs, and afterwards the program's own screen is back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;

const char kRecord[] = "a\r\nb\r\nc\r\n4\r\n0\r\nd\r\nt\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nhello\r\n\xFF\r\n";

// An export tool that speaks on both of its outputs, waits for the test's go-ahead (so the
// test can look at the screen while it runs), then hands over to the test export tool.
const char kTalkingTool[] =
    "#!/bin/sh\n"
    "echo 'TOOL IS TALKING ON STDOUT'\n"
    "echo 'TOOL IS TALKING ON STDERR' >&2\n"
    "n=0\n"
    "while [ ! -f go ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done\n"
    "exec " ZANTEX_SOURCE_DIR "/tools/UTIEXPRT \"$@\"\n";

TEST(MsgsTerminal, ScreenComesBackAfterTheExportTool) {
    testhost::ScratchDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "wc/export");
    testhost::writeFile(dir / "bin/UTIEXPRT", kTalkingTool);
    chmod((dir / "bin/UTIEXPRT").c_str(), 0755);
    testhost::writeFile(dir / "wc/export/conf2.txt", std::string(kRecord) + kRecord);

    testhost::TmuxOptions options;
    options.workDir = dir.path();
    testhost::TmuxScenario t("PATH=" + shellQuote(dir / "bin") + ":$PATH " + shellQuote(ZANTEX_BINARY) +
                                 " '/MSGS;wc;2;base.msg'; echo \"exit $?\"; read line",
                             options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("TOOL IS TALKING ON STDERR"));
    EXPECT_NE(t.screenText().find("TOOL IS TALKING ON STDOUT"), std::string::npos);
    testhost::writeFile(dir / "go", "");

    ASSERT_TRUE(t.waitForText("exit 0"));
    // Nothing the tool wrote is left on the screen.
    EXPECT_EQ(testhost::goldenScreenDiff("msgs_after_tool", t.lines()), "");
    EXPECT_EQ(testhost::readFile(dir / "base.msg").size(), 128u * 5);
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
    t.sendKeys({"Enter"});
}

}  // namespace
