// The user conversion in full-screen mode, in a real terminal: the count drawn in place, the
// report prompt with its editing keys, the report written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_screen.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

const std::string& kPrompt = testhost::kReportQuestion;

using testhost::kReportTitle;
using testhost::reportLine;

TEST(UsersFullScreen, CountPromptEditingAndReport) {
    testhost::ScratchDir dir;
    ASSERT_TRUE(testhost::makeSampleUsers(dir / "WCUSERS"));
    const std::string source = testhost::readFile(dir / "WCUSERS");

    testhost::TmuxOptions options;
    options.workDir = dir.path();
    // The shell reports the exit code on the screen: it reaps the program itself.
    testhost::TmuxScenario term(testhost::shellQuote(ZANTEX_BINARY) + " '/USERS;WCUSERS;CVNUSERS'; echo \"exit=$?\"",
                                options);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.waitForText(testhost::shown(kPrompt))) << term.screenText();

    // The count is redrawn in place (no old digits left); the prompt's trailing blanks are not
    // captured.
    std::vector<std::string> lines = term.lines();
    EXPECT_EQ(testhost::goldenScreenDiff("users_report_prompt", lines), "");

    // Twelve characters: nine are taken and shown.
    term.sendText("ABCDEFGHIJKL");
    ASSERT_TRUE(term.waitForText(kPrompt + "ABCDEFGHI")) << term.screenText();
    // Backspace and Left arrow each take the last one back; Enter ends the line.
    term.sendKeys({"BSpace"});
    term.sendKeys({"Left"});
    const std::string edited = kPrompt + "ABCDEFG";
    bool erased = false;
    for (int poll = 0; poll < 500 && !erased; ++poll) {  // each capture is a tmux round trip
        lines = term.lines();
        erased = lines.size() > 7 && lines[7] == edited;
    }
    EXPECT_TRUE(erased) << "the two characters taken back are erased on the screen\n" << term.screenText();
    EXPECT_EQ(term.cursorColumn(), static_cast<int>(edited.size()));
    term.sendKeys({"Enter"});
    ASSERT_TRUE(term.waitForText("exit=0")) << term.screenText();

    EXPECT_EQ(testhost::readFile(dir / "ABCDEFG"), kReportTitle + reportLine("SYSOP", 1) + reportLine("NORMAL", 2) +
                                                       reportLine("GUEST", 3) + reportLine("VISITOR", 4) + "\f");
    EXPECT_FALSE(testhost::exists(dir / "ABCDEFGHI"));
    EXPECT_EQ(testhost::readFile(dir / "CVNUSERS").size(), 400u * 12);
    EXPECT_EQ(testhost::readFile(dir / "WCUSERS"), source);
}

// Paths are host text: a UTF-8 character is one cell, the code page 437 one where there is one
// (ö), the stand-in square where there is none (the euro sign); a byte that is not UTF-8 shows
// as its own cell (FFh, a blank).
TEST(UsersFullScreen, PathsShownAsTyped) {
    testhost::ScratchDir dir;
    testhost::TmuxOptions options;
    options.workDir = dir.path();
    testhost::TmuxScenario term(testhost::shellQuote(ZANTEX_BINARY) +
                                    " '/USERS;wc/n\u00f6pe;OUT' '/USERS;wc/n\u20acpe;OUT' " +
                                    "\"$(printf '/USERS;wc/n\\377pe;OUT')\"; echo \"exit=$?\"; read line",
                                options);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.waitForText("exit=0")) << term.screenText();
    const std::string text = term.screenText();
    EXPECT_NE(text.find("(wc/n\u00f6pe) doesn't exist, conversion aborted...\n"
                        "(wc/n\u25a0pe) doesn't exist, conversion aborted...\n"
                        "(wc/n\u00a0pe) doesn't exist, conversion aborted...\n"),
              std::string::npos)
        << text;
}

}  // namespace
