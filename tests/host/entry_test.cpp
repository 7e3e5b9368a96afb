/*
 * Runs the program with different command lines and compares its exit code and whole output with
 * the expected text. An empty command line gives exit code 1; every other one here gives 0, even
 * when a switch is refused.
 */
#include <gtest/gtest.h>

#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::runZantex;

using testhost::kBanner;
using testhost::kUsage;

TEST(Entry, NoArgumentsPrintsBannerAndUsage) {
    const auto result = runZantex({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, kBanner + kUsage);
    EXPECT_EQ(result.err, "");
}

// "/USER" is one letter short of a keyword and "USERS;A;B" lacks the slash, so neither counts as a
// switch.
TEST(Entry, UnknownSwitchesAndPlainArgumentsPrintOnlyTheBanner) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"/HELP"}, {"USERS;A;B"}, {"/USER"}, {"/MSG"}, {""}, {"/"}, {"/HELP", "x", "/ms"}}) {
        const auto result = runZantex(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments[0];
        EXPECT_EQ(result.out, kBanner) << arguments[0];
    }
}

}  // namespace

namespace {

// The character after the keyword is dropped whatever it is: "/USERSX;A;B" loses the X and reports
// ";A;B", while "/msgs;only;one" loses its semicolon.
TEST(Entry, KeywordMatchingAndTheSkippedCharacter) {
    struct Case {
        std::vector<std::string> arguments;
        std::string afterBanner;
    } cases[] = {
        {{"/USERSX;A;B"}, "Invalid parameters passed to USERS switch...\n(;A;B)\n"},
        {{"/users"}, "Invalid parameters passed to USERS switch...\n()\n"},
        {{"/MSGS"}, "Invalid parameters passed to MSGS switch...\n()\n"},
        {{"/uSeRs:nosuch;B"}, "(nosuch) doesn't exist, conversion aborted...\n"},
        {{"/msgs;only;one"}, "Invalid parameters passed to MSGS switch...\n(only;one)\n"},
        {{"/MSGS;a;1;x", "/USERS;b"},
         "(a) doesn't exist, conversion aborted...\n"
         "Invalid parameters passed to USERS switch...\n(b)\n"},
        {{"/USERS;A", "/USERS;A"},
         "Invalid parameters passed to USERS switch...\n(A)\n"
         "Invalid parameters passed to USERS switch...\n(A)\n"},
    };
    // All cases share this directory, so "nosuch" and "a" must stay absent from it.
    testhost::ScratchDir dir;
    for (const auto& c : cases) {
        testhost::RunOptions options;
        options.workDir = dir.path();
        const auto result = runZantex(c.arguments, options);
        EXPECT_EQ(result.exitCode, 0) << c.arguments[0];
        EXPECT_EQ(result.out, kBanner + c.afterBanner) << c.arguments[0];
    }
    EXPECT_FALSE(testhost::exists(dir / "a"));  // the home-directory test removed what it made
}

}  // namespace
