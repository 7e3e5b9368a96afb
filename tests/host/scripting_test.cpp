// What a script sees: --help and --version, the exit status under ZANTEX_STRICT_EXIT=1, and
// the host's reasons on standard error, in plain mode, as an unprivileged user and in a real
// terminal (where they are held until the terminal has been given back).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "encode/ascii_case.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;
using testhost::runZantex;
using testhost::shellQuote;
using testhost::writeFile;

using testhost::kBanner;
using testhost::kBannerFirstLine;
using testhost::kExportRecord;
using testhost::kUsage;
// The unprivileged user of the permission cases: root passes every permission check.
const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

TEST(Scripting, HelpAndVersionOnlyAsTheOnlyArgument) {
    // The help text is the usage text that a run without arguments prints behind the banner.
    // --help adds what a shell needs: the quoting, the drive map, the manual page.
    const std::string help = std::string(kUsage) +
                             "\nIn a shell, quote each switch, since ; ends a command there:\n"
                             "   zantex '/USERS;C:\\WC30\\USERS;C:\\CVN\\MAIN\\USERS'\n"
                             "DOS drive paths such as C:\\WC30 need ZANTEX_DRIVES, mapping drive letters to\n"
                             "host folders: export ZANTEX_DRIVES='C=/srv/bbs/c'. Other paths are host paths.\n"
                             "See zantex(1).\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        int strictStatus = 0;
        std::string err = "";
    };
    using testhost::unknownSwitchWarning;
    const Case cases[] = {
        {{"--help"}, help},
        {{"-h"}, help},
        {{"--version"}, kBannerFirstLine},
        // Anywhere else they are switches that do not exist: passed over, and said.
        {{"--help", "--version"}, kBanner, 2, unknownSwitchWarning("--help") + unknownSwitchWarning("--version")},
        {{"-h", "/HELP"}, kBanner, 2, unknownSwitchWarning("-h") + unknownSwitchWarning("/HELP")},
        {{"--HELP"}, kBanner, 2, unknownSwitchWarning("--HELP")},
        {{"-help"}, kBanner, 2, unknownSwitchWarning("-help")},
        {{"--version="}, kBanner, 2, unknownSwitchWarning("--version=")},
    };
    testhost::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        RunOptions options;
        options.workDir = dir.path();
        options.environment = {"ZANTEX_STRICT_EXIT=1"};
        const RunResult result = runZantex(c.arguments, options);
        EXPECT_EQ(result.exitCode, c.strictStatus);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// An operator reads the help of each program in an 80-column terminal: no line may wrap there.
TEST(Scripting, HelpOfEveryProgramFitsEightyColumns) {
    for (const char* program : {ZANTEX_BINARY, ZANTEX_INSPECT_BINARY, ZANTEX_BRIDGE}) {
        SCOPED_TRACE(program);
        const RunResult result = testhost::runProgram(program, {"--help"});
        EXPECT_EQ(result.exitCode, 0);
        ASSERT_FALSE(result.out.empty());
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    }
}

// A drive map with an entry that is no LETTER=FOLDER is named by the program that reads it, in
// the form of its other lines on standard error.
TEST(Scripting, BadDriveEntryIsToldByTheProgramThatReadsIt) {
    testhost::ScratchDir dir;
    writeFile(dir / "USERS", std::string(1024, '\0'));
    const std::string told = ": ZANTEX_DRIVES (C=" + dir.path() + ";Q): entries other than LETTER=FOLDER are ignored\n";
    struct Case {
        const char* binary;
        std::vector<std::string> arguments;
        std::string name;
    };
    const Case cases[] = {
        {ZANTEX_BINARY, {"x"}, "zantex"},
        {ZANTEX_INSPECT_BINARY, {"--summary", "wcusers", "C:\\users"}, "zantex-inspect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.workDir = dir.path();
        options.environment = {"ZANTEX_DRIVES=C=" + dir.path() + ";Q"};
        const RunResult result = testhost::runProgram(c.binary, c.arguments, options);
        EXPECT_EQ(result.err.substr(0, c.name.size() + told.size()), c.name + told) << result.err;
    }
}

// A Wildcat! home with one exportable conference and a user file, in a scratch folder that an
// unprivileged user may enter and write.
class Strict : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        std::filesystem::create_directories(dir / "wc/export");
        writeFile(dir / "wc/export/conf1.txt", kExportRecord + kExportRecord);
        writeFile(dir / "users.txt", "Ann|Dallas|TX\nBea|Waco|TX||||GOLD\n");
        ASSERT_TRUE(testhost::runTool("mkusers", shellQuote(dir / "users.txt") + " " + shellQuote(dir / "USERS")));
        // The source is opened for reading and writing, shut to others, as the DOS program did.
        ASSERT_EQ(::chmod((dir / "USERS").c_str(), 0666), 0);
        ::unsetenv("ZANTEX_SYSOP_PASSWORD");
    }

    RunResult run(const std::vector<std::string>& arguments, std::vector<std::string> environment,
                  const std::vector<std::string>& launcher = {}, bool standIn = true) {
        RunOptions options;
        options.workDir = dir.path();
        options.environment = std::move(environment);
        if (standIn) options.pathPrepend = {testhost::kToolsFolder};
        options.launcher = launcher;
        options.input = "NUL\n";
        return runZantex(arguments, options);
    }

    testhost::ScratchDir dir;
};

TEST_F(Strict, ExitStatusTellsWhetherEverySwitchWentWell) {
    writeFile(dir / "TAKEN", "old");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int strictStatus;
    };
    const Case cases[] = {
        {"both conversions finish", {"/USERS;USERS;U1", "/MSGS;wc;1;M1"}, 0},
        {"an unknown switch", {"/HELP", "x"}, 2},
        {"a word that is no switch", {"x"}, 0},
        {"a refused target", {"/USERS;USERS;TAKEN"}, 2},
        {"invalid parameters", {"/MSGS;wc;1"}, 2},
        {"a source that cannot be read", {"/USERS;wc;U2"}, 2},
        {"a conference the tool cannot export", {"/MSGS;wc;2;M2"}, 2},
        {"a good switch, then a refused one", {"/USERS;USERS;U3", "/USERS;USERS;TAKEN"}, 2},
        {"a refused switch, then a good one", {"/USERS;USERS;TAKEN", "/USERS;USERS;U4"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the setting, and with any value other than 1, the exit code stays 0.
        for (const char* setting : {"", "ZANTEX_STRICT_EXIT=0", "ZANTEX_STRICT_EXIT=yes"}) {
            std::vector<std::string> environment;
            if (*setting != '\0') environment.push_back(setting);
            const RunResult loose = run(c.arguments, environment);
            EXPECT_EQ(loose.exitCode, 0) << setting;
            for (const char* name : {"U1", "U2", "U3", "U4", "M1", "M2"}) std::filesystem::remove(dir / name);
        }
        const RunResult strict = run(c.arguments, {"ZANTEX_STRICT_EXIT=1"});
        EXPECT_EQ(strict.exitCode, c.strictStatus) << strict.out << strict.err;
        for (const char* name : {"U1", "U2", "U3", "U4", "M1", "M2"}) std::filesystem::remove(dir / name);
    }
    EXPECT_EQ(readFile(dir / "TAKEN"), "old");
    // No arguments: the usage text's 1, strict or not.
    EXPECT_EQ(run({}, {"ZANTEX_STRICT_EXIT=1"}).exitCode, 1);
}

// Standard output keeps the messages exactly; standard error gets one line per host reason.
TEST_F(Strict, HostReasonsGoToStandardError) {
    std::filesystem::create_directories(dir / "locked");
    writeFile(dir / "locked/USERS", readFile(dir / "USERS"));
    writeFile(dir / "SECRET", readFile(dir / "USERS"));
    writeFile(dir / "RO", readFile(dir / "USERS"));
    ASSERT_EQ(::chmod((dir / "RO").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((dir / "SECRET").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0700), 0);
    std::filesystem::create_directories(dir / "shut");
    ASSERT_EQ(::chmod((dir / "shut").c_str(), 0555), 0);
    std::filesystem::create_directories(dir / "bin");

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool asNobody;
        std::string out;  // behind the banner
        std::string err;
        std::vector<std::string> environment = {};
    };
    const std::string kFinished = "Processing . . . 2\nFinished!\n\n";
    const std::string kReport = testhost::kReportPrompt + "NUL\n\n";
    const Case cases[] = {
        {"a source only its owner may read",
         {"/USERS;SECRET;T1"},
         true,
         "Unable to initialize file...\n",
         "zantex: cannot open SECRET: Permission denied\n"},
        {"a source in a folder only its owner may enter",
         {"/USERS;locked/USERS;T2"},
         true,
         "(locked/USERS) doesn't exist, conversion aborted...\n",
         "zantex: cannot open locked/USERS: Permission denied\n"},
        {"a target in a folder nobody may write",
         {"/USERS;USERS;shut/T3"},
         true,
         "Unable to initialize file...\n",
         "zantex: cannot create shut/T3: Permission denied\n"},
        {"a read-only source, by root too",
         {"/USERS;RO;T6"},
         false,
         "Unable to initialize file...\n",
         "zantex: cannot open RO: marked read-only (no write permission bits)\n"},
        {"a folder as the source, by root too",
         {"/USERS;wc;T4"},
         false,
         "Unable to initialize file...\n",
         "zantex: cannot open wc: Is a directory\n"},
        {"a target that exists has no host reason",
         {"/USERS;USERS;SECRET"},
         false,
         "(SECRET) already exists, conversion aborted...\n",
         ""},
        {"a good run tells only the default password",
         {"/USERS;USERS;T5"},
         true,
         kFinished + kReport,
         testhost::kDefaultPasswordWarning},
        // The window's lines come between, as it goes to standard error in plain mode.
        {"no export tool on PATH",
         {"/MSGS;wc;1;M1"},
         false,
         "Unable to initialize file...\n",
         "zantex: UTIEXPRT not found on PATH\n(2:3) Error Opening File - File not found\nutimsgs.txt\n"
         "press any key to continue\nzantex: cannot open utimsgs.txt: No such file or directory\n",
         {"PATH=/nonexistent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && ::geteuid() != 0) continue;  // setpriv needs root; the root cases still run
        const bool noTool = !c.environment.empty();
        const RunResult result =
            run(c.arguments, c.environment, c.asNobody ? kAsNobody : std::vector<std::string>{}, !noTool);
        EXPECT_EQ(result.out, kBanner + c.out);
        // The shell's own "not found" (its words are the shell's) comes first.
        const size_t ours = noTool ? result.err.find("zantex:") : 0;
        ASSERT_NE(ours, std::string::npos) << result.err;
        EXPECT_EQ(result.err.substr(ours), c.err);
    }

    // The tool's status is told even when its file converts, 127 too when the tool is there;
    // the strict status counts it.
    for (const int status : {3, 127}) {
        SCOPED_TRACE(status);
        writeFile(dir / "bin/UTIEXPRT",
                  "#!/bin/sh\ncp \"$WCHOME/export/conf$1.txt\" \"$3\"\nexit " + std::to_string(status) + "\n");
        ASSERT_EQ(::chmod((dir / "bin/UTIEXPRT").c_str(), 0755), 0);
        std::filesystem::remove(dir / "M2");
        RunOptions options;
        options.workDir = dir.path();
        options.pathPrepend = {dir / "bin"};
        options.environment = {"ZANTEX_STRICT_EXIT=1"};
        const RunResult tool = runZantex({"/MSGS;wc;1;M2"}, options);
        EXPECT_EQ(tool.out, kBanner + "Processing . . . 3\nFinished!\n\n");
        EXPECT_EQ(tool.err, "zantex: UTIEXPRT exited with status " + std::to_string(status) + "\n");
        EXPECT_EQ(tool.exitCode, 2);
    }
}

// Mistakes that the run passes over or takes a default for are told on standard error and in
// the log; a mistyped switch and a conference text without a number count for the strict status,
// the built-in sysop password does not (and is never shown).
TEST_F(Strict, MistakesAreToldAndLogged) {
    writeFile(dir / "wc/export/conf0.txt", kExportRecord);
    using testhost::kDefaultPasswordWarning;
    using testhost::unknownSwitchWarning;
    const std::string noNumber = "zantex: conference text \"General\" holds no number: conference 0 is exported\n";
    // Standard output stays as it was: an unknown switch prints nothing beyond the banner, and
    // a conference text without a number exports conference 0 all the same.
    const std::string users = "Processing . . . 2\nFinished!\n\n" + testhost::kReportPrompt + "NUL\n\n";
    const std::string msgs = "Processing . . . 2\nFinished!\n\n";
    const std::string exported = "UTIEXPRT: conference 0 exported to utimsgs.txt\n";  // the stand-in's own line
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string out;  // behind the banner
        std::string err;
        int strictStatus;
    };
    const Case cases[] = {
        {{"/USER;USERS;U1"}, {}, "", unknownSwitchWarning("/USER;USERS;U1"), 2},
        {{"-USERS;USERS;U1"}, {}, "", unknownSwitchWarning("-USERS;USERS;U1"), 2},
        {{"users;USERS;U1", "msgs"}, {}, "", unknownSwitchWarning("users;USERS;U1") + unknownSwitchWarning("msgs"), 2},
        {{"x", "C:\\WC30"}, {}, "", "", 0},
        {{"/MSGS;wc;General;M1"}, {}, msgs, noNumber + exported, 2},
        {{"/MSGS;wc; 0;M1"}, {}, msgs, exported, 0},
        {{"/USERS;USERS;U1"}, {}, users, kDefaultPasswordWarning, 0},
        {{"/USERS;USERS;U1"}, {"ZANTEX_SYSOP_PASSWORD=KelpyNix"}, users, kDefaultPasswordWarning, 0},
        {{"/USERS;USERS;U1"}, {"ZANTEX_SYSOP_PASSWORD=swordfish"}, users, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> environment = c.environment;
        environment.push_back("ZANTEX_STRICT_EXIT=1");
        environment.push_back("ZANTEX_LOG=" + dir / "conv.log");
        const RunResult result = run(c.arguments, environment);
        EXPECT_EQ(result.out, kBanner + c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, c.strictStatus);
        const std::string log = readFile(dir / "conv.log");
        size_t start = 0;
        for (size_t end; (end = c.err.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string told = c.err.substr(start, end - start);
            if (told == exported.substr(0, exported.size() - 1)) continue;
            EXPECT_NE(log.find(" warning: " + told.substr(std::string("zantex: ").size()) + "\n"), std::string::npos)
                << told << "\n"
                << log;
        }
        EXPECT_EQ(asciiUpper(log + result.err).find("KELPYNIX"), std::string::npos) << "a password was shown";
        std::filesystem::remove(dir / "conv.log");
        for (const char* name : {"U1", "M1"}) std::filesystem::remove(dir / name);
    }
}

// On a terminal too, --version and --help print their text as it stands: no screen is set up,
// nothing is cleared.
TEST(ScriptingTerminal, VersionAndHelpPrintPlainlyOnATerminal) {
    testhost::TmuxScenario t("echo before; " + shellQuote(ZANTEX_BINARY) + " --version; " + shellQuote(ZANTEX_BINARY) +
                             " -h; echo \"exit $?\"; read line");
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("exit 0")) << t.screenText();
    const std::vector<std::string> lines = t.lines();
    ASSERT_GE(lines.size(), 4u) << t.screenText();
    EXPECT_EQ(lines[0], "before");
    EXPECT_EQ(lines[1] + "\n", kBannerFirstLine);
    EXPECT_EQ(lines[2] + "\n", kUsage.substr(0, kUsage.find('\n') + 1));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "exit 0"), 1) << t.screenText();
    t.sendKeys({"Enter"});
}

// In full-screen mode the reason lines would be painted over; they come after the terminal is
// given back, below the program's last screen.
TEST(ScriptingTerminal, ReasonsComeAfterTheScreenIsGivenBack) {
    testhost::ScratchDir dir;
    std::filesystem::create_directories(dir / "wc");
    testhost::TmuxOptions options;
    options.workDir = dir.path();
    testhost::TmuxScenario t("PATH=/nonexistent " + shellQuote(ZANTEX_BINARY) +
                                 " '/MSGS;wc;1;M1' '/USERS;wc;T1'; echo \"exit $?\"; read line",
                             options);
    ASSERT_TRUE(t.started());
    // The missing export file shows the error window; a key goes on.
    ASSERT_TRUE(t.waitForText("press any key")) << t.screenText();
    EXPECT_EQ(t.screenText().find("zantex:"), std::string::npos) << "held while the screen is shown";
    t.sendKeys({"Enter"});
    ASSERT_TRUE(t.waitForText("exit 0")) << t.screenText();

    const std::vector<std::string> lines = t.lines();
    auto lineOf = [&lines](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    };
    const int shown = lineOf("Unable to initialize file...");
    const int tool = lineOf("zantex: UTIEXPRT not found on PATH");
    const int file = lineOf("zantex: cannot open utimsgs.txt: No such file or directory");
    const int folder = lineOf("zantex: cannot open wc: Is a directory");
    ASSERT_GE(shown, 0) << t.screenText();
    EXPECT_GT(tool, shown) << t.screenText();
    EXPECT_EQ(file, tool + 1) << t.screenText();
    EXPECT_EQ(folder, file + 1) << t.screenText();
    EXPECT_EQ(lineOf("exit 0"), folder + 1) << t.screenText();
    t.sendKeys({"Enter"});
}

}  // namespace
