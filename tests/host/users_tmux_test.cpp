// The user conversion in full-screen mode, in a real terminal: the count drawn in place, the
// report prompt with its editing keys, the report written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "tmux_harness.h"

namespace {

const std::string kPrompt = "File or device to write report to:  ";

std::string reportLine(const std::string& name, int level) {
    char line[96];
    std::snprintf(line, sizeof line, "                              %-10.10s  -    %3d\r\n", name.c_str(), level);
    return line;
}

TEST(UsersFullScreen, CountPromptEditingAndReport) {
    testhost::ScratchDir dir;
    const std::string tool = std::string(ZANTEX_TOOLS_DIR) + "/mkusers";
    const std::string make = testhost::shellQuote(tool) + " " +
                             testhost::shellQuote(std::string(ZANTEX_SOURCE_DIR) + "/sample/users.txt") + " " +
                             testhost::shellQuote(dir / "WCUSERS");
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string source = testhost::readFile(dir / "WCUSERS");

    testhost::TmuxOptions options;
    options.workDir = dir.path();
    // The shell reports the exit code on the screen: it reaps the program itself.
    testhost::TmuxScenario term(testhost::shellQuote(ZANTEX_BINARY) + " '/USERS;WCUSERS;CVNUSERS'; echo \"exit=$?\"",
                                options);
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.waitForText("File or device to write report to:")) << term.screenText();

    std::vector<std::string> lines = term.lines();
    ASSERT_GE(lines.size(), 8u) << term.screenText();
    EXPECT_EQ(lines[3], "Processing . . . 12") << "the count is redrawn in place, no old digits left";
    EXPECT_EQ(lines[4], "Finished!");
    EXPECT_EQ(lines[6], "Ready to write security profile -> security level report.");
    EXPECT_EQ(lines[7], kPrompt.substr(0, kPrompt.size() - 2));  // trailing blanks are not captured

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

    EXPECT_EQ(testhost::readFile(dir / "ABCDEFG"),
              "                ZANTEX Security Profile -> Security Level Report\r\n"
              "                ================================================\r\n\r\n"
              "                              Name        -  Level\r\n"
              "                              --------------------\r\n" +
                  reportLine("SYSOP", 1) + reportLine("NORMAL", 2) + reportLine("GUEST", 3) +
                  reportLine("VISITOR", 4) + "\f");
    EXPECT_FALSE(testhost::exists(dir / "ABCDEFGHI"));
    EXPECT_EQ(testhost::readFile(dir / "CVNUSERS").size(), 400u * 12);
    EXPECT_EQ(testhost::readFile(dir / "WCUSERS"), source);
}

}  // namespace
