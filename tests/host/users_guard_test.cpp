// The user conversion never destroys what the operator has: files it holds, files marked
// read-only, and long answers at the prompt.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::readFile;
using testhost::runZantex;
using testhost::ScratchDir;

using testhost::kBanner;

// Builds WC from a two-row table; promptOutput and the CVN size check both depend on that row
// count.
std::string makeSource(const ScratchDir& dir) {
    const std::string table = dir / "users.txt";
    testhost::writeFile(table, "ALICE|Dallas|TX|pw|||NORMAL\nBOB|Austin|TX|pw|||GUEST\n");
    const std::string source = dir / "WC";
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value; if mkusers fails, the test is marked failed but runs on.
    EXPECT_TRUE(testhost::runTool("mkusers", testhost::shellQuote(table) + " " + testhost::shellQuote(source)));
    return source;
}

// The echo is the answer as it stands after editing, not the raw input; the 2 matches the two rows
// of makeSource.
std::string promptOutput(const std::string& echo) {
    return kBanner + "Processing . . . 2\nFinished!\n\n" + testhost::kReportPrompt + echo + "\n\n";
}

// Each answer gets a fresh directory, so no file from the first conversion can affect the second.
// The screen looks the same as for an accepted name, so only the file contents show that nothing
// was written.
TEST(UsersGuard, ReportNamingTheConversionsOwnFilesWritesNothing) {
    for (const char* answer : {"WC", "CVN"}) {
        ScratchDir dir;
        const std::string source = makeSource(dir);
        const std::string before = readFile(source);
        testhost::RunOptions options;
        options.workDir = dir.path();
        options.input = std::string(answer) + "\n";
        const auto result = runZantex({"/USERS;WC;CVN"}, options);
        EXPECT_EQ(result.out, promptOutput(answer)) << answer;
        EXPECT_EQ(readFile(source), before) << answer;
        EXPECT_EQ(readFile(dir / "CVN").size(), 3u * 400u) << answer;
    }
}

// Root bypasses permission bits when opening files, so under root this passes only if the program
// looks at the mode itself.
TEST(UsersGuard, ReadOnlySourceIsNotOpenedEvenByRoot) {
    ScratchDir dir;
    const std::string source = makeSource(dir);
    ASSERT_EQ(chmod(source.c_str(), 0444), 0);
    const std::string before = readFile(source);
    testhost::RunOptions options;
    options.workDir = dir.path();
    const auto result = runZantex({"/USERS;WC;CVN"}, options);
    EXPECT_EQ(result.out, kBanner + "Unable to initialize file...\n");
    EXPECT_EQ(readFile(source), before);
    // The output is created even though the source is refused, but it stays empty.
    EXPECT_TRUE(testhost::exists(dir / "CVN"));
    EXPECT_EQ(readFile(dir / "CVN").size(), 0u);
}

TEST(UsersGuard, ReadOnlyReportFileIsLeftAlone) {
    ScratchDir dir;
    makeSource(dir);
    testhost::writeFile(dir / "KEEP", "operator's notes");
    // Must follow writeFile, which needs the file writable.
    ASSERT_EQ(chmod((dir / "KEEP").c_str(), 0444), 0);
    testhost::RunOptions options;
    options.workDir = dir.path();
    options.input = "KEEP\n";
    const auto result = runZantex({"/USERS;WC;CVN"}, options);
    EXPECT_EQ(result.out, promptOutput("KEEP"));
    EXPECT_EQ(readFile(dir / "KEEP"), "operator's notes");
}

TEST(UsersGuard, EditingKeysFarIntoALongAnswerStillCount) {
    ScratchDir dir;
    makeSource(dir);
    testhost::RunOptions options;
    options.workDir = dir.path();
    // The 600 backspaces cancel the 600 letters, leaving "rep"; input cut off at, say, 256 bytes
    // would lose them. The second line must not reach the answer.
    options.input = std::string(600, 'a') + std::string(600, '\x08') + "rep\nignored\n";
    const auto result = runZantex({"/USERS;WC;CVN"}, options);
    EXPECT_EQ(result.out, promptOutput("rep"));
    EXPECT_TRUE(testhost::exists(dir / "rep"));
}

}  // namespace
