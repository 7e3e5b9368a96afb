// One user conversion on every kind of terminal an operator may sit at: the picture, the report
// prompt and the terminal afterwards read the same, with no control text (padding such as $<5>)
// left on the screen. dumb and an unset TERM cannot show the screen and get the lines instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

const std::vector<std::string> kPicture = {
    "ZANTEX 1.02 -> Wildcat! 3.5 to Corvane 14.5a conversion",
    "               utility for user files and message bases",
    "",
    "Processing . . . 12",
    "Finished!",
    "",
    "Ready to write security profile -> security level report.",
    "File or device to write report to:",
};
const std::string kPrompt = "File or device to write report to:  ";

struct TermCase {
    const char* term;  // nullptr: TERM unset
};

// vt100 and vt102 pad nearly every control string; vt220 and linux pad their flash; the rest
// are today's terminal emulators and the two that cannot address a cursor.
constexpr TermCase kTerms[] = {
    {"vt100"},  {"vt102"},         {"vt220"},          {"ansi"}, {"linux"},
    {"screen"}, {"tmux-256color"}, {"xterm-256color"}, {"dumb"}, {nullptr},
};

std::string nameOf(const TermCase& c) { return c.term != nullptr ? c.term : "unset TERM"; }

// Every row below the picture is empty, except the shell's line.
void expectOnlyShellLineBelow(const std::vector<std::string>& lines, size_t from, const std::string& name) {
    std::vector<std::string> rest;
    for (size_t i = from; i < lines.size(); ++i)
        if (!lines[i].empty()) rest.push_back(lines[i]);
    EXPECT_EQ(rest, std::vector<std::string>{"after 0 modes kept"}) << name;
}

TEST(TerminalTypes, PicturePromptAndRestoredTerminalOnEveryType) {
    for (const TermCase& c : kTerms) {
        const std::string name = nameOf(c);
        SCOPED_TRACE(name);
        testhost::ScratchDir dir;
        ASSERT_TRUE(testhost::makeSampleUsers(dir / "WCUSERS"));
        testhost::TmuxOptions options;
        options.workDir = dir.path();
        // No warning on standard error: in plain mode it would stand between the lines.
        options.environment = {"ZANTEX_SYSOP_PASSWORD=swordfish"};
        if (c.term != nullptr) options.term = c.term;
        const std::string program = std::string(c.term == nullptr ? "env -u TERM " : "") +
                                    testhost::shellQuote(ZANTEX_BINARY) + " '/USERS;WCUSERS;CVNUSERS'";
        testhost::TmuxScenario t("stty -g > stty-before; " + program +
                                     "; code=$?; stty -g > stty-after; "
                                     "if cmp -s stty-before stty-after; then echo \"after $code modes kept\"; "
                                     "else echo \"after $code modes changed\"; fi; read line",
                                 options);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitForText(kPicture.back())) << t.screenText();

        std::vector<std::string> lines = t.lines();
        ASSERT_GE(lines.size(), kPicture.size());
        for (size_t i = 0; i < kPicture.size(); ++i) EXPECT_EQ(lines[i], kPicture[i]) << "row " << i;
        EXPECT_EQ(t.cursorRow(), 7);
        EXPECT_EQ(t.cursorColumn(), static_cast<int>(kPrompt.size()));

        t.sendText("NUL");
        t.sendKeys({"Enter"});
        ASSERT_TRUE(t.waitForText("after ")) << t.screenText();
        lines = t.lines();
        ASSERT_GE(lines.size(), kPicture.size());
        for (size_t i = 0; i + 1 < kPicture.size(); ++i) EXPECT_EQ(lines[i], kPicture[i]) << "row " << i;
        EXPECT_EQ(lines[7], kPrompt + "NUL");
        expectOnlyShellLineBelow(lines, kPicture.size(), name);
        EXPECT_EQ(t.screenText().find("$<"), std::string::npos) << t.screenText();
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_EQ(testhost::readFile(dir / "CVNUSERS").size(), 400u * 12);
        t.sendKeys({"Enter"});
        EXPECT_EQ(t.waitForExit(), 0);
    }
}

}  // namespace
