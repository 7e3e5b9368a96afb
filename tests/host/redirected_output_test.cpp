// Standard output redirected, the keyboard on a terminal: keys are read as typed, the prompt and
// what is typed at it are shown on the terminal, and standard output keeps the exact transcript.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;

using testhost::kBanner;
const std::string& kPrompt = testhost::kReportQuestion;

TEST(RedirectedOutput, KeysAsTypedPromptOnTheTerminalTranscriptExact) {
    testhost::ScratchDir dir;
    ASSERT_TRUE(testhost::makeSampleUsers(dir / "WC"));
    ASSERT_EQ(::mkdir((dir / "wc").c_str(), 0755), 0);  // a home without an export: a window first
    testhost::TmuxOptions options;
    options.workDir = dir.path();
    const std::string command = "stty -g > stty-before; PATH=" + shellQuote(testhost::kToolsFolder) + ":\"$PATH\" " +
                                shellQuote(ZANTEX_BINARY) + " " + shellQuote("/MSGS;" + (dir / "wc") + ";1;OUT") +
                                " '/USERS;WC;CVN' > log; code=$?; stty -g > stty-after; echo \"exit=$code\"; read line";
    testhost::TmuxScenario t(command, options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("press any key to continue")) << t.screenText();
    // The key typed ends the wait and is not left for the prompt.
    t.sendText("Q");
    ASSERT_TRUE(t.waitForText(kPrompt.substr(0, kPrompt.size() - 2))) << t.screenText();
    // Twelve characters, nine shown; Backspace and Left arrow take two back.
    t.sendText("ABCDEFGH\u00e9JKL");
    t.sendKeys({"BSpace", "Left"});
    t.sendKeys({"Escape", "Tab"});
    ASSERT_TRUE(t.waitForText(kPrompt + "ABCDEFG\n")) << t.screenText();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("exit=0")) << t.screenText();

    EXPECT_EQ(testhost::readFile(dir / "log"), kBanner +
                                                   "Unable to initialize file...\nProcessing . . . 12\nFinished!\n\n" +
                                                   testhost::kReportPrompt + "ABCDEFG\n\n");
    EXPECT_NE(testhost::readFile(dir / "ABCDEFG").find("VISITOR"), std::string::npos);
    EXPECT_FALSE(testhost::exists(dir / "QABCDEF"));
    EXPECT_EQ(testhost::readFile(dir / "stty-after"), testhost::readFile(dir / "stty-before")) << "modes put back";
}

// Ended by SIGTERM or SIGHUP while it waits at the prompt, or by a crash there: the terminal
// gets its modes back.
TEST(RedirectedOutput, EndingSignalsPutTheTerminalModesBack) {
    for (const char* sig : {"TERM", "HUP", "SEGV"}) {
        testhost::ScratchDir dir;
        ASSERT_TRUE(testhost::makeSampleUsers(dir / "WC"));
        testhost::TmuxOptions options;
        options.workDir = dir.path();
        options.environment = {"ASAN_OPTIONS=handle_segv=0"};  // the program's own handler, not a report
        // Started in the background to learn its process id, the keyboard still the terminal.
        const std::string command = "ulimit -c 0; stty -g > stty-before; " + shellQuote(ZANTEX_BINARY) +
                                    " '/USERS;WC;CVN' < /dev/tty > log & echo $! > pid; wait $!; "
                                    "code=$?; stty -g > stty-after; echo \"exit=$code\"; read line";
        testhost::TmuxScenario t(command, options);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitForText(kPrompt.substr(0, kPrompt.size() - 2))) << t.screenText();
        t.sendText("AB");  // the keys mode is in force once the prompt reads keys
        ASSERT_TRUE(t.waitForText(kPrompt + "AB")) << t.screenText();
        const std::string kill = "kill -" + std::string(sig) + " $(cat " + shellQuote(dir / "pid") + ")";
        ASSERT_EQ(std::system(kill.c_str()), 0);
        ASSERT_TRUE(t.waitForText("exit=")) << sig << "\n" << t.screenText();
        EXPECT_EQ(testhost::readFile(dir / "stty-after"), testhost::readFile(dir / "stty-before")) << sig;
        EXPECT_FALSE(testhost::exists(dir / "AB")) << sig;
    }
}

}  // namespace
