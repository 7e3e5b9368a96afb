// What a conversion writes is its own: a target made new where nothing was (whatever appears at
// the path after the existence check is left as it is, and of two runs on one target exactly one
// converts), a report that never takes the place of a file this run converted, and targets and
// reports on the disk before the switch ends, with the reason told when they cannot be.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::exists;
using testhost::kBanner;
using testhost::kReportPrompt;
using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;
using testhost::waitForFile;
using testhost::writeFile;

constexpr const char* kStrict = "ZANTEX_STRICT_EXIT=1";
// A password of its own, so that no run warns of the default one.
constexpr const char* kPassword = "ZANTEX_SYSOP_PASSWORD=swordfish";
constexpr int kExitFailed = 2;

// Three users, two profiles: a target of 400 x 4 bytes.
const char* const kUsers = "Ann|Dallas|TX||||GOLD\nBea|Waco|TX||||SILVER\nCy|Ames|IA||||GOLD\n";
const char* const kOtherUsers = "Dee|Rome|GA||||TIN\nEd|Troy|NY||||TIN\n";

std::string conference(int messages, const std::string& sender) {
    std::string description;
    for (int i = 1; i <= messages; ++i)
        description += "message\ntext1: " + sender + "\ntext2: All\ntext3: Subject\nnumber: " + std::to_string(i) +
                       "\nsecond: 0\ndate: 01-02-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\n"
                       "A line of text\n.end\n";
    return description;
}

// One switch of each converter and its target.
struct OneSwitch {
    const char* argument;
    const char* target;
};
const OneSwitch kBothConverters[] = {{"/USERS;SRC;OUT", "OUT"}, {"/MSGS;WC;1;BASE", "BASE"}};

const std::string kUsersDone = "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "\n\n";
const std::string kOtherUsersDone = "Processing . . . 2\nFinished!\n\n" + kReportPrompt + "\n\n";

// What a file system entry is, to see that nothing about it changed: its kind, what a link
// names, and the bytes of a file (also the file a link leads to).
std::string describe(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISLNK(info.st_mode)) {
        char target[4096] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        return "link to " + std::string(target, length > 0 ? static_cast<size_t>(length) : 0) + ": " +
               (exists(path) ? readFile(path) : "nothing there");
    }
    if (S_ISDIR(info.st_mode))
        return "folder of " + std::to_string(std::distance(std::filesystem::directory_iterator(path),
                                                           std::filesystem::directory_iterator{}));
    if (S_ISFIFO(info.st_mode)) return "fifo";
    return "file: " + readFile(path);
}

// The program's own lines on standard error (the export tool stand-in talks there too).
std::string zantexLines(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("zantex: ", 0) == 0) kept += line + "\n";
    return kept;
}

// A small tmpfs at path for as long as the object lives, when this host lets the tests mount one.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const std::string& at) : at_(at) {
        std::filesystem::create_directories(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4k") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) umount(at_.c_str());
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    std::string at_;
    bool mounted_ = false;
    std::string error_;
};

class TargetSafety : public testhost::HostFixture {
protected:
    void SetUp() override {
        makeUsers("SRC", kUsers);
        makeUsers("SRC2", kOtherUsers);
        makeConference("WC", 1, conference(3, "Ann"));
        makeConference("WC", 2, conference(5, "Bea"));
        std::filesystem::create_directories(path("bin"));
    }

    // A run in the scratch directory (the export tool stand-in linking its fixture) with a sysop
    // password of its own.
    RunOptions ownRun(const std::string& input, std::vector<std::string> environment = {}) const {
        environment.push_back(kPassword);
        return linkedRun(input, std::move(environment));
    }

    // A run whose create of the file named held waits until go exists; note is made once it waits.
    RunOptions heldAtCreate(const std::string& held, const std::string& note, bool afterMaking = false,
                            const std::string& workDir = "") {
        std::vector<std::string> settings = {"ZANTEX_FAULT_CREATE_RELEASE=" + path("go"),
                                             "ZANTEX_FAULT_CREATE_NOTE=" + path(note), kStrict};
        if (afterMaking) settings.push_back("ZANTEX_FAULT_CREATE_AFTER=1");
        RunOptions options = ownRun("\n", testhost::faultEnvironment(held, settings));
        if (!workDir.empty()) options.workDir = path(workDir);
        return options;
    }

    // The target a run alone makes of these arguments.
    std::string reference(const std::string& argument, const std::string& target, const std::string& workDir = "") {
        RunOptions options = ownRun("\n");
        if (!workDir.empty()) options.workDir = path(workDir);
        const RunResult r = testhost::runZantex({argument}, options);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string bytes = readFile(path(target));
        std::filesystem::remove(path(target));
        return bytes;
    }
};

// Two runs held at the create of one target and released together, many times over, for both
// converters: exactly one converts (its target is the one a run alone makes of its source),
// the other is refused as if the target had been there all along, and fails under strict mode.
TEST_F(TargetSafety, OfTwoRunsOnOneTargetExactlyOneConverts) {
    std::filesystem::create_directories(path("a"));
    std::filesystem::create_directories(path("b"));
    struct Run {
        std::string argument, workDir, done;
    };
    struct Case {
        const char* what;
        std::string target;  // in the scratch directory
        std::string refused;
        Run runs[2];
    };
    const std::string msgsDone3 = "Processing . . . 4\nFinished!\n\n";
    const std::string msgsDone5 = "Processing . . . 6\nFinished!\n\n";
    const Case cases[] = {
        {"users",
         "OUT",
         "(OUT) already exists, conversion aborted...\n",
         {{"/USERS;SRC;OUT", "", kUsersDone}, {"/USERS;SRC2;OUT", "", kOtherUsersDone}}},
        // Each in a folder of its own, for the export file.
        {"messages",
         "BASE",
         "(../BASE) already exists, conversion aborted...\n",
         {{"/MSGS;../WC;1;../BASE", "a", msgsDone3}, {"/MSGS;../WC;2;../BASE", "b", msgsDone5}}},
    };
    constexpr int kRounds = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected[2] = {reference(c.runs[0].argument, c.target, c.runs[0].workDir),
                                         reference(c.runs[1].argument, c.target, c.runs[1].workDir)};
        int wins[2] = {0, 0};
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (const char* name : {"go", "held0", "held1"}) std::filesystem::remove(path(name));
            std::filesystem::remove(path(c.target));
            testhost::RunningZantex first({c.runs[0].argument},
                                          heldAtCreate(c.target, "held0", false, c.runs[0].workDir));
            testhost::RunningZantex second({c.runs[1].argument},
                                           heldAtCreate(c.target, "held1", false, c.runs[1].workDir));
            ASSERT_TRUE(waitForFile(path("held0")));
            ASSERT_TRUE(waitForFile(path("held1")));
            writeFile(path("go"), "");
            const RunResult results[2] = {first.finish(), second.finish()};
            const int winner = results[0].out == kBanner + c.runs[0].done ? 0 : 1;
            const int loser = 1 - winner;
            ++wins[winner];
            EXPECT_EQ(results[winner].out, kBanner + c.runs[winner].done);
            EXPECT_EQ(results[winner].exitCode, 0) << results[winner].err;
            EXPECT_EQ(results[loser].out, kBanner + c.refused);
            EXPECT_EQ(zantexLines(results[loser].err), "");
            EXPECT_EQ(results[loser].exitCode, kExitFailed);
            EXPECT_EQ(readFile(path(c.target)), expected[winner]);
            EXPECT_FALSE(exists(path("a/utimsgs.txt")));
            EXPECT_FALSE(exists(path("b/utimsgs.txt")));
        }
        EXPECT_EQ(wins[0] + wins[1], kRounds);
    }
}

// Something put at the target after the existence check (while the export tool runs, or while a
// user conversion is held at its create): a file, a link to a file, a link to nothing, a folder,
// a FIFO, a finished base of another run. The run is refused as if it had been there, and the
// thing is left exactly as it was.
TEST_F(TargetSafety, WhatAppearsAtTheTargetIsNeverOpened) {
    const std::string otherBase = reference("/MSGS;WC;2;BASE", "BASE");
    writeFile(path("LINKED"), "the file a link names");
    // The export tool takes its time: it says it is running and waits to be let go.
    testhost::writeScript(path("bin/UTIEXPRT"),
                          "cp \"$WCHOME/export/conf$1.txt\" utimsgs.txt\n"
                          ": > tool-running\n"
                          "while [ ! -e tool-go ]; do sleep 0.01; done\n");
    struct Thing {
        const char* what;
        void (*place)(const std::string& at, const std::string& folder, const std::string& otherBase);
    };
    const Thing things[] = {
        {"file", [](const std::string& at, const std::string&, const std::string&) { writeFile(at, "foreign"); }},
        {"link to a file", [](const std::string& at, const std::string& folder,
                              const std::string&) { ASSERT_EQ(symlink((folder + "/LINKED").c_str(), at.c_str()), 0); }},
        {"link to nothing",
         [](const std::string& at, const std::string& folder, const std::string&) {
             ASSERT_EQ(symlink((folder + "/NOWHERE").c_str(), at.c_str()), 0);
         }},
        {"folder",
         [](const std::string& at, const std::string&, const std::string&) { std::filesystem::create_directory(at); }},
        {"fifo",
         [](const std::string& at, const std::string&, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"another run's base",
         [](const std::string& at, const std::string& folder, const std::string& base) {
             writeFile(folder + "/placed", base);
             std::filesystem::rename(folder + "/placed", at);
         }},
    };
    for (const Thing& thing : things) {
        SCOPED_TRACE(thing.what);
        for (const bool users : {true, false}) {
            SCOPED_TRACE(users ? "users" : "messages");
            const std::string target = users ? "OUT" : "BASE";
            for (const char* name : {"go", "held", "tool-running", "tool-go"}) std::filesystem::remove(path(name));
            std::filesystem::remove_all(path(target));
            RunOptions options = heldAtCreate(target, "held");
            if (!users) {
                options = RunOptions{};
                options.environment = {kStrict};
                options.pathPrepend = {path("bin")};
                options = inScratch(options);
            }
            testhost::RunningZantex run({users ? "/USERS;SRC;OUT" : "/MSGS;WC;1;BASE"}, options);
            ASSERT_TRUE(waitForFile(path(users ? "held" : "tool-running")));
            thing.place(path(target), scratch.path(), otherBase);
            const std::string before = describe(path(target));
            writeFile(path(users ? "go" : "tool-go"), "");
            const RunResult r = run.finish();
            EXPECT_EQ(r.out, kBanner + "(" + target + ") already exists, conversion aborted...\n");
            EXPECT_EQ(zantexLines(r.err), "");
            EXPECT_EQ(r.exitCode, kExitFailed);
            EXPECT_EQ(describe(path(target)), before);
            EXPECT_FALSE(exists(path("NOWHERE")));
            EXPECT_EQ(readFile(path("LINKED")), "the file a link names");
            EXPECT_FALSE(exists(path("utimsgs.txt")));
        }
    }
}

// The same in full-screen mode: a file put at the target while the run is held at its create is
// refused on the screen and left as it was, and the run fails under strict mode.
TEST_F(TargetSafety, WhatAppearsAtTheTargetIsNeverOpenedInFullScreen) {
    for (const OneSwitch& c : kBothConverters) {
        SCOPED_TRACE(c.target);
        for (const char* name : {"go", "held"}) std::filesystem::remove(path(name));
        testhost::TmuxOptions options;
        options.workDir = scratch.path();
        options.environment = heldAtCreate(c.target, "held").environment;
        testhost::TmuxScenario term("PATH=" + testhost::shellQuote(testhost::kToolsFolder) + ":$PATH " +
                                        testhost::shellQuote(ZANTEX_BINARY) + " '" + c.argument + "'; echo \"exit=$?\"",
                                    options);
        ASSERT_TRUE(term.started());
        ASSERT_TRUE(waitForFile(path("held"))) << term.screenText();
        writeFile(path(c.target), "foreign");
        writeFile(path("go"), "");
        ASSERT_TRUE(term.waitForText("exit=" + std::to_string(kExitFailed))) << term.screenText();
        EXPECT_NE(term.screenText().find(std::string("(") + c.target + ") already exists, conversion aborted..."),
                  std::string::npos)
            << term.screenText();
        EXPECT_EQ(readFile(path(c.target)), "foreign");
        EXPECT_FALSE(exists(path("utimsgs.txt")));
    }
}

// A report answer that names a file this run converted, in this switch or an earlier one, and by
// any of its names, is not opened: the file stays as it was, standard error says so and the run
// fails under strict mode. Any other existing file is emptied and written.
TEST_F(TargetSafety, ReportNeverOverwritesWhatThisRunConverted) {
    const std::string base = reference("/MSGS;WC;1;BASE", "BASE");
    const std::string users = reference("/USERS;SRC;OUT", "OUT");
    const std::string source = readFile(path("SRC"));
    ASSERT_EQ(link(path("SRC").c_str(), path("SRCLINK").c_str()), 0);
    struct Case {
        std::string answer;
        std::string err;
    };
    auto refused = [](const std::string& name) {
        return "zantex: the report would overwrite " + name + ", which this run converted; not written\n";
    };
    const Case cases[] = {
        {"BASE", refused("BASE")},        // an earlier switch's target
        {"OUT", refused("OUT")},          // this switch's own target, still open
        {"SRC", refused("SRC")},          // this switch's source
        {"SRCLINK", refused("SRCLINK")},  // the source by another name
        {"OTHER", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(path("BASE"));
        std::filesystem::remove(path("OUT"));
        writeFile(path("OTHER"), "an older report");
        const RunResult r =
            testhost::runZantex({"/MSGS;WC;1;BASE", "/USERS;SRC;OUT"}, ownRun(c.answer + "\n", {kStrict}));
        EXPECT_EQ(r.out, kBanner + "Processing . . . 4\nFinished!\n\n" + "Processing . . . 3\nFinished!\n\n" +
                             kReportPrompt + c.answer + "\n\n");
        EXPECT_EQ(zantexLines(r.err), c.err);
        EXPECT_EQ(r.exitCode, c.err.empty() ? 0 : kExitFailed);
        EXPECT_EQ(readFile(path("BASE")), base);
        EXPECT_EQ(readFile(path("OUT")), users);
        EXPECT_EQ(readFile(path("SRC")), source);
        if (c.err.empty()) {
            EXPECT_EQ(readFile(path("OTHER")).substr(0, 16), std::string(16, ' '));
        }
    }
}

// A report destination that cannot be opened or written gets the host's reason on standard
// error and fails the run under strict mode; the target is complete all the same. A full disk is
// a small tmpfs (when this host lets the tests mount one) and /dev/full.
TEST_F(TargetSafety, ReportThatCannotBeWrittenIsTold) {
    const std::string users = reference("/USERS;SRC;OUT", "OUT");
    struct Case {
        std::string answer;
        std::string err;
    };
    std::vector<Case> cases = {
        {"/dev/full", "zantex: cannot write /dev/full: No space left on device\n"},
        {"PRN", "zantex: cannot open PRN: no print spooler (lpr) on this host\n"},
        {"COM1", "zantex: cannot open COM1: no serial device on this host\n"},
    };
    const SmallTmpfs full(path("FULL"));
    if (full.mounted()) {
        // Filled to the last block: the report's file can be made, but nothing written to it.
        writeFile(path("FULL/filler"), std::string(64 * 1024, 'x'));
        cases.push_back({"FULL/REP", "zantex: cannot write FULL/REP: No space left on device\n"});
    } else {
        std::cerr << "note: no tmpfs for the full-disk case (" << full.error() << "); /dev/full stands for it\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(path("OUT"));
        // No spooler on the search path.
        RunOptions options = ownRun(c.answer + "\n", {kStrict, "PATH=" + path("bin")});
        const RunResult r = testhost::runZantex({"/USERS;SRC;OUT"}, options);
        EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nFinished!\n\n" + kReportPrompt + c.answer + "\n\n");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.exitCode, kExitFailed);
        EXPECT_EQ(readFile(path("OUT")), users);
    }
    if (full.mounted()) {
        EXPECT_EQ(readFile(path("FULL/REP")), "") << "nothing of the report fitted";
    }
}

// Before a switch ends its target and its report are flushed to the disk, with the folder entry
// of each new file, as the calls the program makes show. A flush that fails is a write failure:
// said as one, with the host's reason, and a failure under strict mode.
TEST_F(TargetSafety, TargetsAndReportsAreFlushed) {
    std::filesystem::create_directories(path("sub"));
    const std::string where = std::filesystem::canonical(scratch.path()).string();
    {
        const RunResult r = testhost::runZantex(
            {"/USERS;SRC;sub/OUT", "/MSGS;WC;1;BASE"},
            ownRun("REP\n", testhost::faultEnvironment("none", {"ZANTEX_FAULT_SYNC_LOG=" + path("synced"), kStrict})));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(path("synced")), "fdatasync " + where + "/sub/OUT\n" + "fsync " + where + "/sub\n" +
                                                "fsync " + where + "/REP\n" + "fsync " + where + "\n" + "fdatasync " +
                                                where + "/BASE\n" + "fsync " + where + "\n");
    }

    struct Case {
        const char* failing;  // the file or folder whose flush fails
        std::string out;
        std::string err;
    };
    const std::string usersOut = "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "REP\n\n";
    const std::string usersFailed =
        "Processing . . . 3\nUnable to add record to (sub/OUT), aborting...\nFinished!\n\n" + kReportPrompt + "REP\n\n";
    const std::string msgsOut = "Processing . . . 4\nFinished!\n\n";
    const Case cases[] = {
        {"OUT", usersFailed + msgsOut, "zantex: cannot write sub/OUT: Input/output error\n"},
        {"sub", usersFailed + msgsOut, "zantex: cannot write sub/OUT: Input/output error\n"},
        {"REP", usersOut + msgsOut, "zantex: cannot write REP: Input/output error\n"},
        {"BASE", usersOut + "Processing . . . 4\n\nUnable to write message...\n",
         "zantex: cannot write BASE: Input/output error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        for (const char* name : {"sub/OUT", "BASE", "REP"}) std::filesystem::remove(path(name));
        const RunResult r = testhost::runZantex(
            {"/USERS;SRC;sub/OUT", "/MSGS;WC;1;BASE"},
            ownRun("REP\n", testhost::faultEnvironment(c.failing, {"ZANTEX_FAULT_SYNC=1", kStrict})));
        EXPECT_EQ(r.out, kBanner + c.out);
        EXPECT_EQ(zantexLines(r.err), c.err);
        EXPECT_EQ(r.exitCode, kExitFailed);
    }
}

// An ending signal that comes right after the target was made, before anything was written to
// it, waits until the run knows the target as its own: the target is removed and named.
TEST_F(TargetSafety, SignalRightAfterTheCreateRemovesTheTarget) {
    for (const OneSwitch& c : kBothConverters) {
        SCOPED_TRACE(c.target);
        for (int round = 0; round < 3; ++round) {
            for (const char* name : {"go", "held", c.target}) std::filesystem::remove(path(name));
            testhost::RunningZantex run({c.argument}, heldAtCreate(c.target, "held", true));
            ASSERT_TRUE(waitForFile(path("held")));
            ASSERT_TRUE(exists(path(c.target)));
            ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
            writeFile(path("go"), "");
            const RunResult r = run.finish();
            EXPECT_EQ(r.signal, SIGTERM);
            EXPECT_EQ(zantexLines(r.err),
                      std::string("zantex: interrupted; removed the incomplete ") + c.target + "\n");
            EXPECT_FALSE(exists(path(c.target)));
            EXPECT_FALSE(exists(path("utimsgs.txt")));
        }
    }
}

}  // namespace
