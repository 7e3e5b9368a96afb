// The error window in a real terminal: the message conversion's retrying open of the export
// file, held by another process with sharing denied, shows the countdown window over the
// screen; break keys do nothing, and once the file is let go the retry succeeds and the screen
// comes back without the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "held_export.h"
#include "host_fixture.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;
using testhost::StyledCell;
using testhost::TmuxOptions;
using testhost::TmuxScenario;

constexpr int kLeft = 11, kTop = 14;  // the window's top left corner

using Screen = std::vector<std::vector<StyledCell>>;

// A cell of the capture; rows end at their last non-blank cell, so anything past it is a blank.
StyledCell cellAt(const Screen& screen, int row, int col) {
    if (row < 0 || static_cast<size_t>(row) >= screen.size()) return {};
    const auto& cells = screen[static_cast<size_t>(row)];
    if (col < 0 || static_cast<size_t>(col) >= cells.size()) return {};
    return cells[static_cast<size_t>(col)];
}

TEST(RetryTerminal, CountdownWindowOverTheScreenThenTheRetrySucceeds) {
    testhost::HeldExportTerminal run(80, 25);
    ASSERT_TRUE(run.held.held());
    TmuxScenario& t = run.terminal;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("Automatic retry in 10 seconds.  Press ESC to cancel.", 20000)) << t.screenText();

    // The window's frame and lines over the screen, the status line's clock aside.
    EXPECT_EQ(testhost::goldenScreenDiff("retry_window", t.lines()), "");
    const auto screen = t.styledScreen();
    ASSERT_GE(screen.size(), 25u);
    // Blue frame, light red first line, light green file name, light grey prompt, all on black.
    EXPECT_EQ(cellAt(screen, kTop, kLeft).fg, 4);
    EXPECT_NE(cellAt(screen, kTop, kLeft).bg, 7);
    EXPECT_EQ(cellAt(screen, 16, 39).fg, 9);
    EXPECT_EQ(cellAt(screen, 18, 39).fg, 10);
    EXPECT_EQ(cellAt(screen, 20, 13).fg, 7);
    // The digits count down where the prompt's 10 stood, and the status line's clock
    // (HH:MM:SS from column 4) is kept current meanwhile.
    ASSERT_TRUE(t.waitForText("Automatic retry in  8 seconds.", 15000)) << t.screenText();
    const auto later = t.styledScreen();
    EXPECT_EQ(cellAt(later, 24, 6).text, ":");
    EXPECT_EQ(cellAt(later, 24, 9).text, ":");
    EXPECT_EQ(cellAt(later, 24, 4).fg, 6);  // cyan
    // Break keys are only keys here, and keys other than ESC are dropped.
    t.sendKeys({"C-c", "C-\\", "C-z"});
    run.held.release();

    ASSERT_TRUE(t.waitForText("Finished!", 20000)) << t.screenText();
    EXPECT_EQ(t.waitForExit(), 0);
    const std::string text = t.screenText();
    EXPECT_NE(text.find("Processing . . . 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error Opening"), std::string::npos) << text;  // the window is gone
    EXPECT_EQ(text.find("\u250C"), std::string::npos) << text;
    EXPECT_EQ(testhost::readFile(run.dir / "OUT.MSG").size(), 3u * 128u);
}

// The window without countdown beeps once it is shown: in what the terminal receives, the bell
// comes after the frame and the prompt line, not before them.
TEST(RetryTerminal, BellFollowsTheWindow) {
    testhost::ScratchDir dir;
    std::filesystem::create_directories(dir / "wc");  // no export: the file is not found
    TmuxOptions options;
    options.workDir = dir.path();
    const std::string run = testhost::msgsCommand(dir / "wc", dir / "OUT.MSG");
    // script keeps a copy of everything written to the terminal.
    TmuxScenario t("script -qfc " + shellQuote(run) + " terminal.log; echo \"exit=$?\"; read line", options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("press any key to continue")) << t.screenText();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("exit=0")) << t.screenText();
    const std::string log = testhost::readFile(dir / "terminal.log");
    const size_t frame = log.find("\u250C");
    const size_t prompt = log.find("continue");
    const size_t bell = log.find('\a');
    ASSERT_NE(frame, std::string::npos) << log;
    ASSERT_NE(prompt, std::string::npos) << log;
    ASSERT_NE(bell, std::string::npos) << log;
    EXPECT_GT(bell, frame);
    EXPECT_GT(bell, prompt);
    EXPECT_EQ(log.find('\a', bell + 1), std::string::npos) << "one beep";
}

}  // namespace
