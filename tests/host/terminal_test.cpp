#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "golden_screen.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::shellQuote;
using testhost::TmuxOptions;
using testhost::TmuxScenario;

// The rows of the banner and the usage text, as a run without arguments prints them.
std::vector<std::string> usageRows() {
    std::vector<std::string> rows;
    std::istringstream text(testhost::kBanner + testhost::kUsage);
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    return rows;
}

std::string zantex() { return shellQuote(ZANTEX_BINARY); }

std::string selfBinary() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// One of the full-screen scenarios of terminal_driver.cpp.
std::string driver(const std::string& scenario) {
    return "ZANTEX_TERMINAL_DRIVER=" + scenario + " " + shellQuote(selfBinary()) + " --gtest_filter=TerminalScreen.*";
}

// Runs command, then tells its status and whether the terminal modes are what they were before,
// and keeps the shell waiting so that the terminal's state can be read.
std::string checkedRun(const std::string& command) {
    return "stty -g > stty-before; " + command +
           "; code=$?; stty -g > stty-after; "
           "if cmp -s stty-before stty-after; then echo \"after $code modes kept\"; "
           "else echo \"after $code modes changed\"; fi; read line; exit $code";
}

TEST(TerminalScreen, UsageIsShownAndStaysWithTheCursorBelowIt) {
    testhost::ScratchDir dir;
    TmuxOptions options;
    options.workDir = dir.path();
    TmuxScenario t(checkedRun(zantex()), options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("after "));
    EXPECT_EQ(testhost::goldenScreenDiff("usage", t.lines()), "");
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_FALSE(t.keypadMode());
    const size_t shellRow = usageRows().size();  // the shell's line, right below the text
    const auto styled = t.styledScreen();
    ASSERT_GT(styled.size(), shellRow);
    ASSERT_FALSE(styled[0].empty());
    ASSERT_FALSE(styled[shellRow].empty());
    EXPECT_EQ(styled[0][0].text, "Z");
    EXPECT_EQ(styled[0][0].fg, 7);  // light grey on black
    EXPECT_EQ(styled[0][0].bg, 0);
    EXPECT_EQ(styled[shellRow][0].fg, -1);  // the shell's line: the terminal's own look
    t.sendKeys({"Enter"});
    EXPECT_EQ(t.waitForExit(), 1);
}

// A terminal smaller than the screen gets the text line by line, as a pipe would: long lines
// wrap whole, the last lines are in sight, and the shell's line follows below them.
TEST(TerminalScreen, SmallTerminalShowsTheTextLineByLine) {
    testhost::ScratchDir dir;
    TmuxOptions options;
    options.workDir = dir.path();
    options.columns = 40;
    options.rows = 10;
    TmuxScenario t(checkedRun(zantex()), options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("after "));
    std::vector<std::string> rows;
    for (const std::string& line : usageRows()) {
        size_t at = 0;
        do {
            std::string row = line.substr(at, 40);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            rows.push_back(row);
            at += 40;
        } while (at < line.size());
    }
    rows.push_back("after 1 modes kept");
    rows.push_back("");  // the shell's cursor, below its line
    const std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i], rows[rows.size() - 10 + i]) << "row " << i << "\n" << t.screenText();
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_FALSE(t.keypadMode());
    t.sendKeys({"Enter"});
}

TEST(TerminalScreen, CellsShowTheirColoursCharactersAndCursor) {
    for (const std::string term : {"tmux-256color", "screen"}) {
        TmuxOptions options;
        options.term = term;
        TmuxScenario t(driver("cells"), options);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitForText("\u2557")) << term;
        const auto screen = t.styledScreen();
        ASSERT_GE(screen.size(), 5u);
        ASSERT_GE(screen[1].size(), 2u);
        ASSERT_GE(screen[2].size(), 4u);
        ASSERT_GE(screen[3].size(), 1u);
        ASSERT_GE(screen[4].size(), 1u);
        const bool sixteen = term != "screen";
        const testhost::StyledCell& hi = screen[1][0];  // 1Eh: yellow on blue
        EXPECT_EQ(hi.text, "H");
        EXPECT_EQ(hi.fg, sixteen ? 11 : 3) << term;
        EXPECT_EQ(hi.bold, !sixteen) << term;
        EXPECT_EQ(hi.bg, 4) << term;
        EXPECT_EQ(screen[2][0].text, "\u2554");
        EXPECT_EQ(screen[2][1].text, "\u2550");
        EXPECT_EQ(screen[2][3].text, "\u2557");
        EXPECT_EQ(screen[2][0].fg, sixteen ? 9 : 1) << term;  // 0Ch: light red
        EXPECT_TRUE(screen[3][0].blink);                      // 87h
        EXPECT_FALSE(screen[1][0].blink);
        EXPECT_EQ(screen[4][0].fg, 0);  // 70h: black on light grey
        EXPECT_EQ(screen[4][0].bg, 7);
        EXPECT_EQ(t.cursorColumn(), 10);
        EXPECT_EQ(t.cursorRow(), 5);
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_TRUE(t.keypadMode());  // smkx while the program runs
        t.sendKeys({"Enter"});
        EXPECT_EQ(t.waitForExit(), 0);
    }
}

TEST(TerminalKeys, KeysArriveAsPcKeyCodes) {
    TmuxScenario t(driver("keys"));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("READY"));
    t.sendKeys({"C-c", "F1", "F10", "F11", "F12", "Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC",
                "DC", "BSpace", "C-h", "Tab", "Enter"});
    t.sendText("aA1 ");
    // é and ╔ have CP437 bytes; the euro sign has none and comes as the stand-in square.
    t.sendText("\u00e9\u2554\u20ac");
    ASSERT_TRUE(t.waitForText("00FE"));
    // Keys with modifiers, each one key: Ctrl-Right, Shift-F1, Ctrl-F5 and Alt-Up by their PC
    // codes; Ctrl-Shift-F1 has none on the PC and is a key without a character.
    t.sendKeys({"C-Right", "S-F1", "C-F5", "M-Up", "C-S-F1", "S-Left"});
    ASSERT_TRUE(t.waitForText("0000 4B00"));
    t.sendKeys({"Escape"});
    ASSERT_TRUE(t.waitForText("011B"));  // a lone Esc, once nothing followed it
    t.sendKeys({"IC", "q"});
    EXPECT_EQ(t.waitForExit(), 0);
    std::string text;
    for (const auto& line : t.lines()) text += line + std::string(80 - line.size(), ' ');  // rows run on
    EXPECT_NE(text.find("2E03 3B00 4400 8500 8600 4800 5000 4B00 4D00 4700 4F00 4900 5100 5200+ 5300 0E08 0E08 "
                        "0F09 1C0D 1E61 1E41 0231 3920 0082 00C9 00FE 7400 5400 6200 9800 0000 4B00 011B 5200- 1071"),
              std::string::npos)
        << text;
}

TEST(TerminalSignals, TerminateHangupAndCrashRestoreTheTerminal) {
    for (const int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
        testhost::ScratchDir dir;
        TmuxOptions options;
        options.workDir = dir.path();
        options.environment = {"ASAN_OPTIONS=handle_segv=0"};  // the program's own handler, not a report
        TmuxScenario t(checkedRun("ulimit -c 0; " + driver("wait")), options);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitForText("WAITING "));
        const std::string line = t.lines()[0];
        const pid_t pid = std::atoi(line.c_str() + line.find(' ') + 1);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(t.waitForText("after ")) << sig;
        const std::vector<std::string> lines = t.lines();
        EXPECT_EQ(lines[0], line);  // the run's text stays
        // The shell may report the signal first, on the line below the program's text.
        size_t after = 1;
        while (after + 1 < lines.size() && lines[after].rfind("after ", 0) != 0) ++after;
        EXPECT_LE(after, 3u);
        EXPECT_EQ(lines[after], "after " + std::to_string(128 + sig) + " modes kept") << lines[1];
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_FALSE(t.keypadMode());
        t.sendKeys({"Enter"});
    }
}

TEST(TerminalChild, ChildGetsTheTerminalInItsNormalModes) {
    testhost::ScratchDir dir;
    TmuxOptions options;
    options.workDir = dir.path();
    TmuxScenario t(checkedRun(driver("child")), options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("BACK 0"));
    EXPECT_EQ(testhost::readFile(dir / "stty-during"), testhost::readFile(dir / "stty-before"));
    // The child's output is not part of the screen: it is drawn over when the program goes on.
    EXPECT_EQ(t.screenText().find("CHILD-RAN"), std::string::npos);
    EXPECT_TRUE(t.keypadMode());
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("after 0 modes kept"));
    t.sendKeys({"Enter"});
}

}  // namespace
