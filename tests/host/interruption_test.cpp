// SIGTERM and SIGHUP in the middle of a run, in plain mode and in full-screen mode: the export
// tool's whole group ended, the export file and the incomplete target this run created removed
// (never a file it did not create), the terminal restored, one line on standard error, and the
// signal's own exit status; and what the export tool leaves running when it ends. A run is caught
// at a known point in its work by a preload library that stalls the read of a given byte of a
// large generated input.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::ended;
using testhost::exists;
using testhost::kBanner;
using testhost::kDefaultPasswordWarning;
using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;
using testhost::waitForFile;
using testhost::writeFile;

class Interruption : public testhost::HostFixture {
protected:
    // /MSGS run from a shell that notes its pid, with the tool of bin/ on PATH.
    std::string msgsWithToolInBin() {
        return "PATH=" + testhost::shellQuote(path("bin")) + ":$PATH; echo $$ > pid; exec " +
               testhost::shellQuote(ZANTEX_BINARY) + " '/MSGS;WC;1;BASE'";
    }
    // 5,000 users: a source of some 5 MB, stalled half-way through.
    void makeLargeSource() {
        std::string table;
        for (int i = 0; i < 5000; ++i)
            table += "User" + std::to_string(i) + "|Dallas|TX||||P" + std::to_string(i % 7) + "\n";
        makeUsers("SRC", table);
    }

    // 3,000 messages: an export file of some 800 KB.
    void makeLargeConference() {
        std::string description;
        for (int i = 1; i <= 3000; ++i) {
            description += "message\ntext1: Sender\ntext2: All\ntext3: Subject\nnumber: " + std::to_string(i) +
                           "\nsecond: 0\ndate: 01-02-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\n"
                           "A line of text\nAnother line of text\n.end\n";
        }
        makeConference("WC", 1, description);
    }

    std::vector<std::string> stallEnvironment(const std::string& file, uintmax_t from) {
        return testhost::faultEnvironment(
            file, {"ZANTEX_FAULT_STALL_FROM=" + std::to_string(from), "ZANTEX_FAULT_STALL_NOTE=" + path("stalled")});
    }

    RunOptions options(const std::vector<std::string>& environment, const std::string& tools = "") {
        RunOptions o = linkedRun("", environment);
        if (!tools.empty()) o.pathPrepend = {tools};
        return o;
    }
};

// In the middle of the user conversion: the break keys change nothing, the signal ends the run,
// the incomplete target goes and is named, the source stays, and the banner is out (a complete
// line goes out at once in plain mode; only the count being drawn in place is held).
TEST_F(Interruption, UserConversionInPlainMode) {
    makeLargeSource();
    const std::string source = readFile(path("SRC"));
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        std::filesystem::remove(path("stalled"));
        testhost::RunningZantex run({"/USERS;SRC;OUT"}, options(stallEnvironment("SRC", source.size() / 2)));
        ASSERT_TRUE(waitForFile(path("stalled")));
        ASSERT_TRUE(exists(path("OUT")));
        kill(run.pid(), SIGINT);
        kill(run.pid(), SIGQUIT);
        kill(run.pid(), sig);
        const RunResult r = run.finish();
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.err, kDefaultPasswordWarning + "zantex: interrupted; removed the incomplete OUT\n");
        EXPECT_FALSE(exists(path("OUT")));
        EXPECT_EQ(readFile(path("SRC")), source);
    }
}

// A file put in the target's place during the run is not the file this run created: it stays,
// and nothing is said of it.
TEST_F(Interruption, FileInTheTargetsPlaceIsNeverRemoved) {
    makeLargeSource();
    const std::string source = readFile(path("SRC"));
    testhost::RunningZantex run({"/USERS;SRC;OUT"}, options(stallEnvironment("SRC", source.size() / 2)));
    ASSERT_TRUE(waitForFile(path("stalled")));
    writeFile(path("OTHER"), "another program's file");
    std::filesystem::rename(path("OTHER"), path("OUT"));
    kill(run.pid(), SIGTERM);
    const RunResult r = run.finish();
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.err, kDefaultPasswordWarning);
    EXPECT_EQ(readFile(path("OUT")), "another program's file");
}

// In the middle of the message conversion: the base and the export file both go.
TEST_F(Interruption, MessageConversionInPlainMode) {
    makeLargeConference();
    const uintmax_t size = std::filesystem::file_size(path("WC/export/conf1.txt"));
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        std::filesystem::remove(path("stalled"));
        testhost::RunningZantex run({"/MSGS;WC;1;BASE"}, options(stallEnvironment("utimsgs.txt", size / 2)));
        ASSERT_TRUE(waitForFile(path("stalled")));
        kill(run.pid(), sig);
        const RunResult r = run.finish();
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(r.out, kBanner);
        EXPECT_NE(r.err.find("zantex: interrupted; removed the incomplete BASE\n"), std::string::npos) << r.err;
        EXPECT_FALSE(exists(path("BASE")));
        EXPECT_FALSE(exists(path("utimsgs.txt")));
        EXPECT_EQ(std::filesystem::file_size(path("WC/export/conf1.txt")), size);
    }
}

// While a slow export tool runs (a shell that has started a long sleep, with half an export
// written): the tool's whole group ends, also when it ignores SIGTERM (then SIGKILL ends it), and
// the export file goes. No target had been made yet, so none is named.
TEST_F(Interruption, SlowExportToolIsEnded) {
    std::filesystem::create_directories(path("WC"));
    std::filesystem::create_directories(path("bin"));
    for (const bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "tool ignores SIGTERM" : "tool ends on SIGTERM");
        for (const char* name : {"tool.pid", "sleep.pid"}) std::filesystem::remove(path(name));
        testhost::writeScript(path("bin/UTIEXPRT"),
                              std::string(ignoresTerm ? "trap '' TERM\n" : "") +
                                  "printf 'message\\r\\n' > utimsgs.txt\n"
                                  "echo $$ > tool.pid.new\nmv tool.pid.new tool.pid\n"
                                  "sleep 300 &\necho $! > sleep.pid.new\nmv sleep.pid.new sleep.pid\nwait\n");
        testhost::RunningZantex run({"/MSGS;WC;1;BASE"}, options({}, path("bin")));
        ASSERT_TRUE(waitForFile(path("sleep.pid")));
        const pid_t toolPid = std::atoi(readFile(path("tool.pid")).c_str());
        const pid_t sleepPid = std::atoi(readFile(path("sleep.pid")).c_str());
        ASSERT_GT(toolPid, 0);
        ASSERT_GT(sleepPid, 0);
        ASSERT_FALSE(ended(sleepPid));
        kill(run.pid(), SIGTERM);
        const RunResult r = run.finish();
        EXPECT_EQ(r.signal, SIGTERM);
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(r.err.find("zantex:"), std::string::npos) << r.err;
        EXPECT_TRUE(ended(toolPid));
        EXPECT_TRUE(ended(sleepPid));
        EXPECT_FALSE(exists(path("utimsgs.txt")));
        EXPECT_FALSE(exists(path("BASE")));
    }
}

// A process the export tool started in a session of its own (setsid), which keeps writing the
// export file: the clean-up ends it too, also when it ignores SIGTERM, and removes the export
// file only once it is gone, so that nothing of the tool writes after the program has ended.
TEST_F(Interruption, ToolsProcessInASessionOfItsOwnIsEnded) {
    std::filesystem::create_directories(path("WC"));
    std::filesystem::create_directories(path("bin"));
    for (const bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "it ignores SIGTERM" : "it ends on SIGTERM");
        std::filesystem::remove(path("writer.pid"));
        const std::string writer = std::string(ignoresTerm ? "trap \"\" TERM; " : "") +
                                   "echo $$ > writer.pid.new; mv writer.pid.new writer.pid; "
                                   "while :; do printf late > utimsgs.txt; sleep 0.01; done";
        testhost::writeScript(path("bin/UTIEXPRT"), "setsid sh -c '" + writer + "' &\nsleep 300\n");
        testhost::RunningZantex run({"/MSGS;WC;1;BASE"}, options({}, path("bin")));
        ASSERT_TRUE(waitForFile(path("writer.pid")));
        const pid_t writerPid = std::atoi(readFile(path("writer.pid")).c_str());
        ASSERT_GT(writerPid, 0);
        ASSERT_TRUE(waitForFile(path("utimsgs.txt")));
        kill(run.pid(), SIGTERM);
        const RunResult r = run.finish();
        EXPECT_EQ(r.signal, SIGTERM);
        EXPECT_TRUE(ended(writerPid));
        EXPECT_FALSE(exists(path("utimsgs.txt")));
        if (!ended(writerPid)) kill(writerPid, SIGKILL);  // the test's own clean-up
    }
}

// What the export tool leaves running when it ends as it should (a process in a session of its
// own that keeps rewriting the export file) is ended before the export file is read, also when it
// ignores SIGTERM: the conversion reads the file as the tool left it, and nothing writes the
// export file once the program has ended.
TEST_F(Interruption, WhatTheToolLeavesRunningEndsBeforeTheExportIsRead) {
    makeLargeConference();
    const RunResult alone = testhost::runZantex({"/MSGS;WC;1;REF"}, options({}));
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const std::string reference = readFile(path("REF"));
    const std::string finished = alone.out;
    std::filesystem::create_directories(path("bin"));
    constexpr int kRounds = 20;
    for (int round = 0; round <= kRounds; ++round) {
        // The last round's writer ignores SIGTERM: SIGKILL ends it, possibly half-way through a
        // copy, so only its end and the file's removal are looked at then.
        const bool ignoresTerm = round == kRounds;
        SCOPED_TRACE("round " + std::to_string(round));
        for (const char* name : {"writer.pid", "BASE"}) std::filesystem::remove(path(name));
        // A trapped SIGTERM waits for the copy under way, so the writer leaves the file whole.
        const std::string writer = std::string(ignoresTerm ? "trap \"\" TERM; " : "trap \"exit 0\" TERM; ") +
                                   "echo $$ > writer.pid.new; mv writer.pid.new writer.pid; "
                                   "while :; do cat \"$WCHOME/export/conf1.txt\" > utimsgs.txt; done";
        testhost::writeScript(path("bin/UTIEXPRT"),
                              "cp \"$WCHOME/export/conf1.txt\" utimsgs.txt\n"
                              "setsid sh -c '" +
                                  writer +
                                  "' </dev/null >/dev/null 2>&1 &\n"
                                  "while [ ! -e writer.pid ]; do sleep 0.01; done\n");
        const RunResult r = testhost::runZantex({"/MSGS;WC;1;BASE"}, options({"ZANTEX_STRICT_EXIT=1"}, path("bin")));
        const pid_t writerPid = std::atoi(readFile(path("writer.pid")).c_str());
        ASSERT_GT(writerPid, 0);
        EXPECT_TRUE(ended(writerPid));
        if (!ignoresTerm) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, finished);
            EXPECT_EQ(r.err.find("zantex:"), std::string::npos) << r.err;
            EXPECT_EQ(readFile(path("BASE")), reference);
        }
        bool appeared = false;
        for (int look = 0; look < 50 && !appeared; ++look) {
            appeared = exists(path("utimsgs.txt"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(appeared) << "the export file is written after the program ended";
        if (!ended(writerPid)) kill(writerPid, SIGKILL);  // the test's own clean-up
    }
}

// In full-screen mode: the terminal's modes come back, the line is shown, the status is the
// signal's, and the incomplete target is gone.
TEST_F(Interruption, UserConversionInFullScreen) {
    makeLargeSource();
    const std::string source = readFile(path("SRC"));
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        for (const char* name : {"stalled", "pid", "before", "after"}) std::filesystem::remove(path(name));
        testhost::TmuxOptions tmuxOptions;
        tmuxOptions.workDir = scratch.path();
        tmuxOptions.environment = stallEnvironment("SRC", source.size() / 2);
        const std::string program = "echo $$ > pid; exec " + testhost::shellQuote(ZANTEX_BINARY) + " '/USERS;SRC;OUT'";
        testhost::TmuxScenario t(testhost::checkingTerminalModes(program), tmuxOptions);
        ASSERT_TRUE(t.started());
        // (What the run drew last may not be on the terminal yet: drawing is coalesced, and the
        // run is held inside a read.)
        ASSERT_TRUE(waitForFile(path("stalled")));
        const pid_t pid = std::atoi(readFile(path("pid")).c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(t.waitForText("after ")) << t.screenText();
        const std::string screen = t.screenText();
        EXPECT_NE(screen.find("after " + std::to_string(128 + sig) + " modes kept"), std::string::npos) << screen;
        EXPECT_NE(screen.find("zantex: interrupted; removed the incomplete OUT"), std::string::npos) << screen;
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_FALSE(t.keypadMode());
        EXPECT_FALSE(exists(path("OUT")));
        EXPECT_EQ(readFile(path("SRC")), source);
        t.sendKeys({"Enter"});
    }
}

// In full-screen mode while the export tool has the terminal: the tool is in the foreground (it
// reads what is typed), the signal ends it with its group, the terminal comes back to the shell
// in its modes, and the export file goes.
TEST_F(Interruption, ExportToolInFullScreen) {
    std::filesystem::create_directories(path("WC"));
    std::filesystem::create_directories(path("bin"));
    testhost::writeScript(path("bin/UTIEXPRT"),
                          "stty -echo -isig\n: > ready\nIFS= read -r answer\necho \"$answer\" > answer.txt\n"
                          "printf 'message\\r\\n' > utimsgs.txt\n"
                          "sleep 300 &\necho $! > sleep.pid.new\nmv sleep.pid.new sleep.pid\nwait\n");
    testhost::TmuxOptions tmuxOptions;
    tmuxOptions.workDir = scratch.path();
    const std::string program = msgsWithToolInBin();
    testhost::TmuxScenario t(testhost::checkingTerminalModes(program), tmuxOptions);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(waitForFile(path("ready"), 15)) << t.screenText();
    t.sendText("hello");
    t.sendKeys({"Enter"});
    ASSERT_TRUE(waitForFile(path("sleep.pid")));
    EXPECT_EQ(readFile(path("answer.txt")), "hello\n") << "the tool reads the terminal";
    const pid_t sleepPid = std::atoi(readFile(path("sleep.pid")).c_str());
    ASSERT_GT(sleepPid, 0);
    const pid_t pid = std::atoi(readFile(path("pid")).c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t.waitForText("after ")) << t.screenText();
    EXPECT_NE(t.screenText().find("after 143 modes kept"), std::string::npos) << t.screenText();
    EXPECT_TRUE(ended(sleepPid));
    EXPECT_FALSE(exists(path("utimsgs.txt")));
    EXPECT_FALSE(exists(path("BASE")));
    t.sendKeys({"Enter"});
    EXPECT_EQ(t.waitForExit(), 0) << "the shell has its terminal back";
}

// The terminal hangs up while the export tool holds it: the hang-up reaches the tool's group
// only, and the run takes it as its own, ending with the export file removed instead of waiting
// at a window on a terminal that is gone.
TEST_F(Interruption, HangupWhileTheToolHoldsTheTerminal) {
    std::filesystem::create_directories(path("WC"));
    std::filesystem::create_directories(path("bin"));
    // The tool says it is ready once it holds the terminal's foreground (fields 5 and 8 of its
    // stat line: its group and the terminal's foreground group), so the hang-up finds it there.
    testhost::writeScript(
        path("bin/UTIEXPRT"),
        "printf 'message\\r\\n' > utimsgs.txt\n"
        "while read -r _ _ _ _ group _ _ foreground _ < /proc/$$/stat; [ \"$group\" != \"$foreground\" ]; do\n"
        "  sleep 0.01\n"
        "done\n"
        ": > ready\nIFS= read -r answer\n");
    testhost::TmuxOptions tmuxOptions;
    tmuxOptions.workDir = scratch.path();
    const std::string program = msgsWithToolInBin();
    testhost::TmuxScenario t("sh -c " + testhost::shellQuote(program), tmuxOptions);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(waitForFile(path("ready")));
    const pid_t pid = std::atoi(readFile(path("pid")).c_str());
    ASSERT_GT(pid, 0);
    t.tmux({"kill-server"});  // the terminal goes away
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = ended(pid);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the run waits on a terminal that is gone";
    if (!gone) kill(pid, SIGKILL);
    EXPECT_FALSE(exists(path("utimsgs.txt")));
    EXPECT_FALSE(exists(path("BASE"))) << "the run went on after the hang-up";
}

// Plain mode with the keyboard on the terminal: the report's prompt has put the terminal in its
// keys mode, then the export tool holds the terminal's foreground. One signal runs every step:
// the foreground comes back, the tool ends, the export file goes, the modes are put back, and
// the finished report stays.
TEST_F(Interruption, ExportToolAfterAPromptWithKeysMode) {
    makeUsers("SRC", "User|Dallas|TX||||P1\n");
    std::filesystem::create_directories(path("WC"));
    std::filesystem::create_directories(path("bin"));
    testhost::writeScript(path("bin/UTIEXPRT"),
                          "printf 'message\\r\\n' > utimsgs.txt\n"
                          "sleep 300 &\necho $! > sleep.pid.new\nmv sleep.pid.new sleep.pid\nwait\n");
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        for (const char* name : {"sleep.pid", "pid", "before", "after", "AB", "OUT"})
            std::filesystem::remove(path(name));
        testhost::TmuxOptions tmuxOptions;
        tmuxOptions.workDir = scratch.path();
        // Started in the background to learn its process id, the keyboard still the terminal.
        const std::string command = "stty -g > before; PATH=" + testhost::shellQuote(path("bin")) + ":$PATH " +
                                    testhost::shellQuote(ZANTEX_BINARY) +
                                    " '/USERS;SRC;OUT' '/MSGS;WC;1;BASE' < /dev/tty > log & echo $! > pid; wait $!; "
                                    "code=$?; stty -g > after; echo \"exit=$code\"; read line";
        testhost::TmuxScenario t(command, tmuxOptions);
        ASSERT_TRUE(t.started());
        const std::string& question = testhost::kReportQuestion;
        ASSERT_TRUE(t.waitForText(question.substr(0, question.size() - 2))) << t.screenText();
        t.sendText("AB");
        t.sendKeys({"Enter"});
        ASSERT_TRUE(waitForFile(path("sleep.pid"))) << t.screenText();
        const pid_t sleepPid = std::atoi(readFile(path("sleep.pid")).c_str());
        ASSERT_GT(sleepPid, 0);
        const pid_t pid = std::atoi(readFile(path("pid")).c_str());
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(t.waitForText("exit=")) << t.screenText();
        EXPECT_NE(t.screenText().find("exit=" + std::to_string(128 + sig)), std::string::npos) << t.screenText();
        EXPECT_EQ(readFile(path("after")), readFile(path("before"))) << "modes put back";
        EXPECT_TRUE(ended(sleepPid));
        EXPECT_FALSE(exists(path("utimsgs.txt")));
        EXPECT_FALSE(exists(path("BASE")));
        EXPECT_TRUE(exists(path("AB"))) << "the finished report stays";
        t.sendKeys({"Enter"});
    }
}

}  // namespace
