// Faults and limits on the real program in plain mode: a file-size limit at every point where a
// conversion writes, a report device that is full, existing targets, the export file's place,
// and many switches in one run. After every fault the program goes on with its next switch.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::exists;
using testhost::kBanner;
using testhost::kReportPrompt;
using testhost::kReportTitle;
using testhost::readFile;
using testhost::reportLine;
using testhost::writeFile;

const std::string kAddFailed = "Unable to add record to (OUT), aborting...\n";
const std::string kWriteFailed = "\n\nUnable to write message...\n";
const std::string kHeaderFailed = "Unable to write message base header to (BASE)...\n";
const std::string kEmptyBaseHeader = std::string(16, '\0') + std::string(112, ' ');

// Four users, three profiles: targets of 400 x 5 bytes.
const char* const kUsers = "Ann|Dallas|TX||||GOLD\nBea|Waco|TX||||SILVER\nCy|Ames|IA||||GOLD\nDee|Rome|GA||||TIN\n";

// Three messages of 2, 3 and 2 blocks: a base of 128 + 256 + 384 + 256 bytes.
const char* const kConference =
    "message\ntext1: Ann\ntext2: All\ntext3: One\nnumber: 1\nsecond: 0\ndate: 01-02-93\ntime: 10:00\n"
    "status: PUBLIC\nflag: N\necho: N\ntext\nshort\n.end\n"
    "message\ntext1: Bea\ntext2: Ann\ntext3: Two\nnumber: 2\nsecond: 1\ndate: 01-03-93\ntime: 11:00\n"
    "status: PRIVATE\nflag: N\necho: N\ntext\n\\{100}a\n\\{100}b\n.end\n"
    "message\ntext1: Cy\ntext2: All\ntext3: Three\nnumber: 3\nsecond: 0\ndate: 01-04-93\ntime: 12:00\n"
    "status: PUBLIC\nflag: N\necho: Y\ntext\nlast\n.end\n";

class Faults : public testhost::HostFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        ::unsetenv("ZANTEX_SYSOP_PASSWORD");
    }

    // Runs the program in the scratch directory with the export tool stand-in on the path. The
    // tool links its fixture into place instead of copying, so a size limit meets only the
    // program's own writes. Every file named in sources must come out unchanged.
    testhost::RunResult run(const std::vector<std::string>& args, const std::string& input, long limit = -1,
                            const std::vector<std::string>& sources = {}) {
        std::vector<std::string> before;
        for (const auto& s : sources) before.push_back(readFile(path(s)));
        testhost::RunOptions options = linkedRun(input);
        options.fileSizeLimit = limit;
        testhost::RunResult result = testhost::runZantex(args, options);
        EXPECT_EQ(result.exitCode, 0);
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(readFile(path(sources[i])), before[i]) << sources[i] << " was changed";
        EXPECT_FALSE(exists(path("utimsgs.txt"))) << "the export file was left behind";
        return result;
    }

    // What a run without any limit writes, as the measure for the runs with one.
    std::string reference(const std::string& args, const std::string& input, const std::string& target) {
        run({args}, input);
        const std::string bytes = readFile(path(target));
        std::filesystem::remove(path(target));
        std::filesystem::remove(path("REF-REP"));
        return bytes;
    }
};

// A size limit at the first record, inside the first record, right behind it and in the middle
// of a later one. The records written before the failing one stay whole, the bytes of a short
// write stay behind it, the report has every profile met so far, and the next switch runs.
TEST_F(Faults, UserTargetMeetsASizeLimit) {
    makeUsers("SRC", kUsers);
    makeConference("WC", 1, "");
    const std::string full = reference("/USERS;SRC;OUT", "REF-REP\n", "OUT");
    ASSERT_EQ(full.size(), 2000u);
    const std::string nextSwitch = "Processing . . . 1\nFinished!\n\n";

    struct Case {
        long limit;
        std::string out;     // the /USERS switch's output
        std::string report;  // "" when no report is written
    };
    const Case cases[] = {
        {0, kAddFailed, ""},
        {300, kAddFailed, ""},
        {400, "Processing . . . 1\n" + kAddFailed + "Finished!\n\n" + kReportPrompt + "REP\n\n",
         kReportTitle + reportLine("GOLD", 1) + "\f"},
        {1000, "Processing . . . 2\n" + kAddFailed + "Finished!\n\n" + kReportPrompt + "REP\n\n",
         kReportTitle + reportLine("GOLD", 1) + reportLine("SILVER", 2) + "\f"},
        {1999, "Processing . . . 4\n" + kAddFailed + "Finished!\n\n" + kReportPrompt + "REP\n\n",
         kReportTitle + reportLine("GOLD", 1) + reportLine("SILVER", 2) + reportLine("TIN", 3) + "\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        std::filesystem::remove(path("OUT"));
        std::filesystem::remove(path("REP"));
        std::filesystem::remove(path("BASE"));
        // With room for less than a message base, the next switch is one that writes nothing.
        const bool baseFits = c.limit >= 128;
        const std::string second = baseFits ? "/MSGS;WC;1;BASE" : "/USERS;NONE;X";
        const testhost::RunResult r = run({"/USERS;SRC;OUT", second}, "REP\n", c.limit, {"SRC"});
        EXPECT_EQ(r.out, kBanner + c.out + (baseFits ? nextSwitch : "(NONE) doesn't exist, conversion aborted...\n"));
        const std::string out = readFile(path("OUT"));
        EXPECT_EQ(out.size(), static_cast<size_t>(c.limit));
        EXPECT_EQ(out, full.substr(0, static_cast<size_t>(c.limit)));
        if (c.report.empty()) {
            EXPECT_FALSE(exists(path("REP")));
        } else {
            EXPECT_EQ(readFile(path("REP")), c.report);
        }
        if (baseFits) {
            EXPECT_EQ(readFile(path("BASE")).size(), 128u);
        }
    }
}

// A size limit inside the header block and inside a message. The message base keeps the
// messages written before, and its header block as created: no counts are stored. A header
// block cut by the limit cannot be written back whole at the end, which is said too.
TEST_F(Faults, MessageBaseMeetsASizeLimit) {
    makeConference("WC", 1, kConference);
    makeConference("EMPTY", 1, "");
    makeUsers("SRC", "Ann|Dallas|TX||||GOLD\n");
    const std::string full = reference("/MSGS;WC;1;BASE", "", "BASE");
    ASSERT_EQ(full.size(), 128u + 256 + 384 + 256);

    struct Case {
        long limit;
        std::string out;
        std::string base;  // what the base holds afterwards
    };
    const Case cases[] = {
        {0, "Processing . . . 1" + kWriteFailed + kHeaderFailed, ""},
        {100, "Processing . . . 1" + kWriteFailed + kHeaderFailed, kEmptyBaseHeader.substr(0, 100)},
        {128, "Processing . . . 1" + kWriteFailed, kEmptyBaseHeader},
        {128 + 256 + 300, "Processing . . . 2" + kWriteFailed, kEmptyBaseHeader + full.substr(128, 256 + 300)},
        {1023, "Processing . . . 3" + kWriteFailed, kEmptyBaseHeader + full.substr(128, 1023 - 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        std::filesystem::remove(path("BASE"));
        std::filesystem::remove(path("NEXT"));
        std::filesystem::remove(path("OUT"));
        // The next switch: an empty conference when a header block fits, else a refusal.
        const bool headerFits = c.limit >= 128;
        const std::string second = headerFits ? "/MSGS;EMPTY;1;NEXT" : "/MSGS;WC;1;SRC";
        const testhost::RunResult r = run({"/MSGS;WC;1;BASE", second}, "", c.limit, {"WC/export/conf1.txt", "SRC"});
        EXPECT_EQ(r.out, kBanner + c.out +
                             (headerFits ? "Processing . . . 1\nFinished!\n\n"
                                         : "(SRC) already exists, conversion aborted...\n"));
        EXPECT_EQ(readFile(path("BASE")), c.base);
        if (headerFits) {
            EXPECT_EQ(readFile(path("NEXT")).size(), 128u);
        }
    }
}

// The report destination runs out of room: write errors on the report are ignored, the target
// is complete and the next switch runs.
TEST_F(Faults, ReportDeviceIsFull) {
    makeUsers("SRC", kUsers);
    makeConference("WC", 1, kConference);
    const std::string full = reference("/USERS;SRC;OUT", "REF-REP\n", "OUT");
    const testhost::RunResult r = run({"/USERS;SRC;OUT", "/MSGS;WC;1;BASE"}, "/dev/full\n", -1, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 4\nFinished!\n\n" + kReportPrompt + "/dev/full\n\n" +
                         "Processing . . . 4\nFinished!\n\n");
    EXPECT_EQ(readFile(path("OUT")), full);
    EXPECT_EQ(readFile(path("BASE")).size(), 1024u);
}

// Existing targets (files and a directory) are refused without being opened for writing: no
// write, truncation or attribute change reaches them.
TEST_F(Faults, ExistingTargetsAreNeverOpenedForWriting) {
    makeUsers("SRC", kUsers);
    makeConference("WC", 1, kConference);
    writeFile(path("OLDUSERS"), "old users");
    writeFile(path("OLDMSGS"), "old messages");
    std::filesystem::create_directory(path("ADIR"));

    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    for (const char* name : {"OLDUSERS", "OLDMSGS", "ADIR"})
        ASSERT_GE(inotify_add_watch(watch, path(name).c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE), 0);

    const testhost::RunResult r =
        run({"/USERS;SRC;OLDUSERS", "/MSGS;WC;1;OLDMSGS", "/USERS;SRC;ADIR", "/MSGS;WC;1;ADIR"}, "", -1, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "(OLDUSERS) already exists, conversion aborted...\n" +
                         "(OLDMSGS) already exists, conversion aborted...\n" +
                         "(ADIR) already exists, conversion aborted...\n" +
                         "(ADIR) already exists, conversion aborted...\n");
    char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    EXPECT_LE(got, 0) << "an existing target was written to";
    close(watch);
    EXPECT_EQ(readFile(path("OLDUSERS")), "old users");
    EXPECT_EQ(readFile(path("OLDMSGS")), "old messages");
    EXPECT_TRUE(std::filesystem::is_empty(path("ADIR")));
}

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.insert(std::filesystem::relative(entry.path(), dir).string());
    return names;
}

// The export file is made and removed in the current directory only: files of that name in the
// Wildcat! home and beside the target are left alone, and nothing else appears.
TEST_F(Faults, ExportFileLivesOnlyInTheCurrentDirectory) {
    makeConference("WC", 1, kConference);
    std::filesystem::create_directory(path("out"));
    writeFile(path("WC/utimsgs.txt"), "home's own");
    writeFile(path("out/utimsgs.txt"), "beside the target");
    const std::set<std::string> before = listing(scratch.path());

    const testhost::RunResult r = run({"/MSGS;WC;1;out/BASE", "/MSGS;WC;2;out/NONE"}, "", -1, {"WC/export/conf1.txt"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 4\nFinished!\n\n" + "Unable to initialize file...\n");
    EXPECT_EQ(readFile(path("WC/utimsgs.txt")), "home's own");
    EXPECT_EQ(readFile(path("out/utimsgs.txt")), "beside the target");
    std::set<std::string> expected = before;
    expected.insert("out/BASE");
    expected.insert("out/NONE");  // created before the missing export file is noticed
    EXPECT_EQ(listing(scratch.path()), expected);
}

// Many switches in one run: every conversion completes, no handle is kept from one to the next
// (the run has only a few descriptors to spare), and the memory in use does not grow with the
// number of switches.
TEST_F(Faults, ManySwitchesInOneRunLeakNothing) {
    makeUsers("SRC", kUsers);
    makeConference("WC", 1, kConference);
    const std::string users = reference("/USERS;SRC;OUT", "\n", "OUT");
    const std::string base = reference("/MSGS;WC;1;BASE", "", "BASE");
    const std::string usersOut = "Processing . . . 4\nFinished!\n\n" + kReportPrompt + "\n\n";
    const std::string msgsOut = "Processing . . . 4\nFinished!\n\n";

    // Descriptors for the files of one conversion and the export tool's shell, with a few to
    // spare: a handle kept per switch would run out long before the end.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    auto runMany = [&](int count) {
        std::vector<std::string> args;
        std::string input;
        std::string expected = kBanner;
        for (int i = 0; i < count; ++i) {
            args.push_back("/USERS;SRC;U" + std::to_string(i));
            args.push_back("/MSGS;WC;1;M" + std::to_string(i));
            input += "\n";
            expected += usersOut + msgsOut;
        }
        // Room for what this process already holds open (the program inherits it) and a dozen more.
        const auto held = static_cast<rlim_t>(
            std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
        rlimit few{held + 12, saved.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        const testhost::RunResult r = run(args, input, -1, {"SRC"});
        setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(r.out, expected);
        for (int i = 0; i < count; ++i) {
            // Appended, not "U" + ...: g++ 12 warns falsely (-Wrestrict) on that.
            const std::string number = std::to_string(i);
            const std::string usersPath = path(std::string("U").append(number));
            const std::string basePath = path(std::string("M").append(number));
            EXPECT_EQ(readFile(usersPath), users) << i;
            EXPECT_EQ(readFile(basePath), base) << i;
            std::filesystem::remove(usersPath);
            std::filesystem::remove(basePath);
        }
        return r.maxResidentKb;
    };
    const long few = runMany(5);
    [[maybe_unused]] const long many = runMany(100);
    ASSERT_GT(few, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // A message base object (32 KiB) kept per switch would add some 3 MiB. (A sanitizer build
    // holds freed memory back, and its leak check at exit takes the place of this one.)
    EXPECT_LT(many - few, 1024) << "peak memory grew from " << few << " KiB to " << many << " KiB";
#endif
}

// SIGTERM and SIGHUP while a conversion waits in full-screen mode (at the report prompt, with
// its target written and still open, after a first conversion has finished): the terminal's
// modes come back, the run's text stays on the screen, and the files written stay as they were.
TEST_F(Faults, TerminateAndHangupMidConversionInFullScreen) {
    makeUsers("SRC", kUsers);
    const std::string full = reference("/USERS;SRC;OUT", "REF-REP\n", "OUT");
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        for (const char* name : {"FIRST", "OUT", "FIRST-REP", "pid", "before", "after"})
            std::filesystem::remove(path(name));
        testhost::TmuxOptions options;
        options.workDir = scratch.path();
        // The shell keeps the program's pid and execs it; afterwards it tells the exit status and
        // whether the terminal's modes are those from before, then waits.
        const std::string program =
            "echo $$ > pid; exec " + testhost::shellQuote(ZANTEX_BINARY) + " '/USERS;SRC;FIRST' '/USERS;SRC;OUT'";
        testhost::TmuxScenario t(testhost::checkingTerminalModes(program), options);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitForText(testhost::shown(testhost::kReportQuestion)));
        t.sendText("FIRST-REP");
        t.sendKeys({"Enter"});
        ASSERT_TRUE(t.waitForText("FIRST-REP\n\nProcessing . . . 4\nFinished!\n\n" + testhost::shown(kReportPrompt)))
            << t.screenText();
        const std::string before = t.screenText();
        const pid_t pid = std::atoi(readFile(path("pid")).c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(t.waitForText("after ")) << t.screenText();

        const std::vector<std::string> lines = t.lines();
        size_t after = 0;
        while (after < lines.size() && lines[after].rfind("after ", 0) != 0) ++after;
        ASSERT_LT(after, lines.size());
        EXPECT_EQ(lines[after], "after " + std::to_string(128 + sig) + " modes kept");
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_FALSE(t.keypadMode());
        // The run's text is still there, above what the shell printed.
        std::string kept;
        for (size_t i = 0; i < after; ++i) kept += lines[i] + "\n";
        EXPECT_EQ(kept.find(before.substr(0, before.rfind("to:") + 3)), 0u) << kept;

        EXPECT_EQ(readFile(path("FIRST")), full);
        EXPECT_EQ(readFile(path("OUT")), full);
        EXPECT_EQ(readFile(path("FIRST-REP")),
                  kReportTitle + reportLine("GOLD", 1) + reportLine("SILVER", 2) + reportLine("TIN", 3) + "\f");
        EXPECT_FALSE(exists(path("REP")));
        t.sendKeys({"Enter"});
    }
}

}  // namespace
