// The retry policy end to end in plain mode: the export file is held open by another process
// with sharing denied while the message conversion opens it, so its retrying open shows the
// countdown window (on standard error) and waits; the break keys do not stop it meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "held_export.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::kBanner;
using testhost::readFile;
using testhost::ScratchDir;

const std::string kWindowLines = testhost::kSharingViolationWindow[0] + "\n" + testhost::kSharingViolationWindow[1] +
                                 "\n" + testhost::kSharingViolationWindow[2] + "\n";

// The program started on pipes, fed and read while it runs.
class LiveRun {
public:
    LiveRun(const std::vector<std::string>& arguments, const std::string& workDir) {
        int inPipe[2], outPipe[2], errPipe[2];
        if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(inPipe[0], 0);
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
            if (chdir(workDir.c_str()) != 0) _exit(126);
            setenv("ZANTEX_EXPORT_LINK", "1", 1);
            const char* old = getenv("PATH");
            const std::string path = testhost::kToolsFolder + ":" + (old ? old : "/usr/bin:/bin");
            setenv("PATH", path.c_str(), 1);
            std::vector<std::string> copies = arguments;
            std::vector<char*> argv{const_cast<char*>(ZANTEX_BINARY)};
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ZANTEX_BINARY, argv.data());
            _exit(127);
        }
        close(inPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        in_ = inPipe[1];
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~LiveRun() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) close(fd);
    }

    // Reads both outputs until standard error holds text, or the time is up.
    bool waitForError(const std::string& text, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (err.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end || !pump(100)) return false;
        }
        return true;
    }
    void send(const std::string& bytes) { (void)!write(in_, bytes.data(), bytes.size()); }
    void signal(int sig) { kill(pid_, sig); }
    // Reads to the end of both outputs and returns the exit status as runZantex reports it.
    int finish(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && pump(100)) {}
        // Both outputs may end a moment before the process does.
        int status = 0;
        while (wait4(pid_, &status, WNOHANG, &usage) != pid_) {
            if (std::chrono::steady_clock::now() >= end) return -1;  // still running
            poll(nullptr, 0, 10);
        }
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string out, err;
    rusage usage{};  // of the finished program

private:
    // False once both outputs have ended.
    bool pump(int milliseconds) {
        if (out_ < 0 && err_ < 0) return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 2, milliseconds) <= 0) return true;
        char chunk[4096];
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            int& fd = i == 0 ? out_ : err_;
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? out : err).append(chunk, static_cast<size_t>(got));
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    bool waited_ = false;
    int in_ = -1, out_ = -1, err_ = -1;
};

class RetryEndToEnd : public ::testing::Test {
protected:
    // The export tool hard-links the held file as utimsgs.txt, so the holder is the other
    // program keeping the very file open with reading and writing denied to others.
    void SetUp() override { ASSERT_TRUE(held.held()); }
    std::string home() const { return dir / "wc"; }
    std::string exportPath() const { return held.exportPath(); }
    std::string argument() const { return "/MSGS;" + home() + ";1;" + (dir / "OUT.MSG"); }

    ScratchDir dir;
    testhost::HeldExport held{dir / "wc"};
};

TEST_F(RetryEndToEnd, EscapeDuringTheCountdownGivesUp) {
    testhost::RunOptions options;
    options.workDir = dir.path();
    options.pathPrepend = {testhost::kToolsFolder};
    options.environment = {testhost::kLinkExport};
    options.input.assign(1, '\x1B');  // not = "\x1B": g++ 12 warns falsely (-Wrestrict) on that
    const testhost::RunResult result = testhost::runZantex({argument()}, options);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, kBanner + "Unable to initialize file...\n");
    EXPECT_NE(result.err.find(kWindowLines), std::string::npos) << result.err;
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
    EXPECT_EQ(readFile(exportPath()), testhost::kExportRecord);
}

TEST_F(RetryEndToEnd, BreakKeysDoNotStopTheWaitAndTheRetrySucceedsOnceReleased) {
    LiveRun run({argument()}, dir.path());
    ASSERT_TRUE(run.waitForError(kWindowLines, 30)) << run.err;

    run.signal(SIGINT);
    run.signal(SIGQUIT);
    held.release();  // the other program lets go; the countdown's retry gets the file

    EXPECT_EQ(run.finish(30), 0) << run.out << run.err;
    EXPECT_EQ(run.out, kBanner + "Processing . . . 2\nFinished!\n\n");
    EXPECT_EQ(readFile(dir / "OUT.MSG").size(), 3u * 128u);  // header block and one two-block message
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
}

// Input written ahead for a later prompt: the countdown takes none of it (only an ESC that is
// next would cancel) and idles meanwhile instead of spinning on the waiting bytes; the report
// prompt after the retry gets the whole line.
TEST_F(RetryEndToEnd, CountdownLeavesOtherInputForThePromptAndIdles) {
    const std::string make = std::string(ZANTEX_TOOLS_DIR) + "/mkusers /dev/stdin '" + (dir / "SRC") + "'";
    FILE* users = popen(make.c_str(), "w");
    ASSERT_NE(users, nullptr);
    fputs("Ann|Dallas|TX||||Sysop\n", users);
    ASSERT_EQ(pclose(users), 0);

    LiveRun run({argument(), "/USERS;SRC;CVN"}, dir.path());
    run.send("ANSWER\n");
    ASSERT_TRUE(run.waitForError(kWindowLines, 30)) << run.err;
    held.release();

    EXPECT_EQ(run.finish(30), 0) << run.out << run.err;
    EXPECT_NE(run.out.find(testhost::kReportQuestion + "ANSWER\n\n"), std::string::npos) << run.out;
    EXPECT_NE(readFile(dir / "ANSWER").find("Sysop"), std::string::npos);
    // A countdown of nine to ten seconds; spinning on the input would cost about as much CPU.
    const double cpu = static_cast<double>(run.usage.ru_utime.tv_sec + run.usage.ru_stime.tv_sec) +
                       static_cast<double>(run.usage.ru_utime.tv_usec + run.usage.ru_stime.tv_usec) / 1e6;
    EXPECT_LT(cpu, 3.0);
}

}  // namespace
