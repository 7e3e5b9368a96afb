// Full-screen mode on terminals smaller than the 80x25 screen: the text goes on line by line, so
// every prompt and every line of the error window stays in sight, keys are still read from the
// terminal, and growing the terminal back to 80x25 brings the screen's picture back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "held_export.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;
using testhost::TmuxOptions;
using testhost::TmuxScenario;

const std::string kPrompt = testhost::shown(testhost::kReportQuestion);

// Polls until the cursor's line is the prompt with nothing typed yet (a safety net, not a timing).
bool waitForBarePrompt(TmuxScenario& t) {
    for (int poll = 0; poll < 2000; ++poll) {
        const std::vector<std::string> lines = t.lines();
        const int row = t.cursorRow();
        if (row >= 0 && static_cast<size_t>(row) < lines.size() && lines[static_cast<size_t>(row)] == kPrompt &&
            t.cursorColumn() == static_cast<int>(kPrompt.size()) + 2)
            return true;
    }
    return false;
}

// Four report prompts, the fourth on the screen's last row: at 60x20 and at 80x12 each one is
// on the terminal's cursor line and answered there; back at 80x25 the picture is the screen's,
// and a name typed in UTF-8 is shown and names the file as typed.
TEST(SmallTerminal, PromptsStayInSightAndResizingKeepsWorking) {
    testhost::ScratchDir dir;
    ASSERT_TRUE(testhost::makeSampleUsers(dir / "WC"));
    TmuxOptions options;
    options.workDir = dir.path();
    options.columns = 60;
    options.rows = 20;
    TmuxScenario t(shellQuote(ZANTEX_BINARY) +
                       " '/USERS;WC;C1' '/USERS;WC;C2' '/USERS;WC;C3' '/USERS;WC;C4'; echo \"exit=$?\"; read line",
                   options);
    ASSERT_TRUE(t.started());

    ASSERT_TRUE(waitForBarePrompt(t)) << t.screenText();
    t.sendText("ONE");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText(kPrompt + "  ONE")) << t.screenText();
    ASSERT_TRUE(waitForBarePrompt(t)) << t.screenText();

    t.resize(80, 12);
    t.sendText("TWO");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText(kPrompt + "  TWO")) << t.screenText();
    ASSERT_TRUE(waitForBarePrompt(t)) << t.screenText();
    // Typed in UTF-8: é has a code page 437 character, the euro sign has none; Backspace takes
    // the euro sign back whole.
    t.sendText("r\u00e9s\u20ac");
    t.sendKeys({"BSpace"});
    ASSERT_TRUE(t.waitForText(kPrompt + "  r\u00e9s\n")) << t.screenText();

    t.resize(80, 25);
    // The screen's picture again: the whole run from the banner, the third prompt on row 19.
    bool picture = false;
    for (int poll = 0; poll < 2000 && !picture; ++poll) {
        const std::vector<std::string> lines = t.lines();
        picture =
            lines.size() >= 25 && lines[0] + "\n" == testhost::kBannerFirstLine && lines[19] == kPrompt + "  r\u00e9s";
    }
    EXPECT_TRUE(picture) << t.screenText();
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText(testhost::shown(testhost::kReportPrompt) + "\n")) << t.screenText();
    EXPECT_EQ(t.lines()[24], kPrompt) << "the fourth prompt on the screen's last row\n" << t.screenText();
    t.sendText("FOUR");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("exit=0")) << t.screenText();

    for (const char* name : {"ONE", "TWO", "r\u00e9s", "FOUR"})
        EXPECT_NE(testhost::readFile(dir / name).find("SYSOP"), std::string::npos) << name;
    for (const char* target : {"C1", "C2", "C3", "C4"}) EXPECT_EQ(testhost::readFile(dir / target).size(), 400u * 12);
}

const std::vector<std::string>& kWindowLines = testhost::kSharingViolationWindow;

bool holdsLines(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    for (const std::string& w : wanted) {
        bool found = false;
        for (const std::string& line : lines) found = found || line.find(w) != std::string::npos;
        if (!found) return false;
    }
    return true;
}

// The countdown window, 57 columns wide, at 60x20: its three lines shown whole; at 80x25 the
// framed window with its countdown; at 80x12 its text again, and the retry still comes.
TEST(SmallTerminal, CountdownWindowInSightAtEverySize) {
    testhost::HeldExportTerminal run(60, 20, "; echo \"exit=$?\"; read line");
    ASSERT_TRUE(run.held.held());
    TmuxScenario& t = run.terminal;
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText(kWindowLines[2], 20000)) << t.screenText();
    EXPECT_TRUE(holdsLines(t.lines(), kWindowLines)) << t.screenText();
    for (const std::string& line : t.lines()) EXPECT_LE(line.size(), 60u);

    t.resize(80, 25);
    ASSERT_TRUE(t.waitForText("\u250C\u2500\u2500")) << t.screenText();
    ASSERT_TRUE(t.waitForText("seconds.  Press ESC to cancel.")) << t.screenText();
    {
        const std::vector<std::string> lines = t.lines();
        ASSERT_GE(lines.size(), 21u);
        EXPECT_NE(lines[16].find(kWindowLines[0]), std::string::npos) << t.screenText();
        // Framed from column 11, the prompt from column 13.
        EXPECT_EQ(lines[20].rfind(std::string(11, ' ') + "\u2502 Automatic retry in ", 0), 0u) << t.screenText();
    }

    t.resize(80, 12);
    bool inSight = false;
    for (int poll = 0; poll < 2000 && !inSight; ++poll) {
        const std::vector<std::string> lines = t.lines();
        inSight = lines.size() == 12 && holdsLines(lines, {kWindowLines[0], kWindowLines[1], "Press ESC to cancel."});
    }
    EXPECT_TRUE(inSight) << t.screenText();
    run.held.release();
    ASSERT_TRUE(t.waitForText("exit=0", 30000)) << t.screenText();
    EXPECT_NE(t.screenText().find("Finished!"), std::string::npos) << t.screenText();
    EXPECT_EQ(testhost::readFile(run.dir / "OUT.MSG").size(), 3u * 128u);
}

}  // namespace
