#include <gtest/gtest.h>

#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::runZantex;

using testhost::kBanner;

const char* const kUsage =
    "Usage:  ZANTEX /PARAMETER[;SUBPARAMETER[...]]\n\n"
    "Valid parameters:\n\n"
    "   /USERS;WCUSERS;CVNUSERS\n"
    "   /MSGS;WCPATH;WCCONFNUM;CVNMSGS\n\n"
    "NOTES:  WCUSERS & CVNUSERS are the complete pathnames (ie, C:\\CVN\\MAIN\\USERS)\n"
    "             of the user files for Wildcat! and Corvane, respectively.\n"
    "        WCPATH is the home directory of Wildcat! (ie, C:\\WC30).\n"
    "        WCCONFNUM is the Wildcat! conference number to export messages from.\n"
    "        CVNMSGS is the complete pathname of the message file for Corvane\n"
    "             where the messages should be imported into.\n";

TEST(Entry, NoArgumentsPrintsBannerAndUsage) {
    const auto result = runZantex({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, std::string(kBanner) + kUsage);
    EXPECT_EQ(result.err, "");
}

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
