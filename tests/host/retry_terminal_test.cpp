// The error window in a real terminal: the message conversion's retrying open of the export
// file, held by another process with sharing denied, shows the countdown window over the
// screen; break keys do nothing, and once the file is let go the retry succeeds and the screen
// comes back without the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "held_export.h"
#include "host_fixture.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;
using testhost::StyledCell;
using testhost::TmuxOptions;
using testhost::TmuxScenario;

const std::string kLine = testhost::kSharingViolationWindow[0];  // 45 characters
constexpr int kLeft = 11, kRight = 67, kTop = 14, kBottom = 22;

using Screen = std::vector<std::vector<StyledCell>>;

// A cell of the capture; rows end at their last non-blank cell, so anything past it is a blank.
StyledCell cellAt(const Screen& screen, int row, int col) {
    if (row < 0 || static_cast<size_t>(row) >= screen.size()) return {};
    const auto& cells = screen[static_cast<size_t>(row)];
    if (col < 0 || static_cast<size_t>(col) >= cells.size()) return {};
    return cells[static_cast<size_t>(col)];
}

std::string rowText(const Screen& screen, int row, int col, int len) {
    std::string text;
    for (int c = col; c < col + len; ++c) text += cellAt(screen, row, c).text;
    return text;
}

TEST(RetryTerminal, CountdownWindowOverTheScreenThenTheRetrySucceeds) {
    testhost::HeldExportTerminal run(80, 25);
    ASSERT_TRUE(run.held.held());
    TmuxScenario& t = run.terminal;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("Automatic retry in 10 seconds.  Press ESC to cancel.", 20000)) << t.screenText();

    const auto screen = t.styledScreen();
    ASSERT_GE(screen.size(), 25u);
    EXPECT_EQ(rowText(screen, 16, 39 - 22, 45), kLine);
    EXPECT_EQ(rowText(screen, 18, 39 - 5, 11), "utimsgs.txt");
    EXPECT_EQ(cellAt(screen, kTop, kLeft).text, "\u250C");
    EXPECT_EQ(cellAt(screen, kTop, kRight).text, "\u2510");
    EXPECT_EQ(cellAt(screen, kBottom, kLeft).text, "\u2514");
    EXPECT_EQ(cellAt(screen, kBottom, kRight).text, "\u2518");
    EXPECT_EQ(cellAt(screen, kTop + 1, kLeft).text, "\u2502");
    EXPECT_EQ(cellAt(screen, kTop, kLeft + 1).text, "\u2500");
    EXPECT_EQ(cellAt(screen, kTop, kLeft - 1).text, " ");
    EXPECT_EQ(cellAt(screen, kTop, kRight + 1).text, " ");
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
