// Where the program meets the host: started with standard descriptors closed, given FIFOs where
// files are expected, a FIFO named for the report. Nothing may change a source, and nothing may
// wait for ever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::exists;
using testhost::kBanner;
using testhost::kLinkExport;
using testhost::kReportPrompt;
using testhost::kReportTitle;
using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;

class HostBoundary : public testhost::HostFixture {
protected:
    void SetUp() override {
        makeUsers("SRC", "Ann|Dallas|TX||||GOLD\nBea|Waco|TX||||SILVER\n");
        makeConference("WC", 1,
                       "message\ntext1: Ann\ntext2: All\ntext3: One\nnumber: 1\nsecond: 0\ndate: 01-02-93\n"
                       "time: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\nshort\n.end\n");
        source = readFile(path("SRC"));
        alarm(60);  // a regression would wait for ever: end the test run instead
    }
    void TearDown() override { alarm(0); }

    RunResult run(const std::vector<std::string>& args, const std::string& input, RunOptions options = {}) {
        options.input = input;
        return testhost::runZantex(args, inScratch(options));
    }

    std::string source;
};

// With 0, 1 or 2 (or all three) closed at the start, the screen text goes nowhere: the source
// is unchanged, the target holds only its records, the report only the report, and the export
// tool starts as usual.
TEST_F(HostBoundary, ClosedStandardDescriptorsActAsDevNull) {
    const std::vector<std::vector<int>> closings = {{0}, {1}, {2}, {0, 1, 2}};
    for (const auto& closed : closings) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd);
        SCOPED_TRACE("closed " + name);
        RunOptions options;
        options.closedDescriptors = closed;
        options.environment = {kLinkExport};
        // With standard input closed the prompt's answer is empty: no report is asked for.
        const bool inputOpen = closed.front() != 0;
        const RunResult r = run({"/USERS;SRC;OUT" + name, "/USERS;SRC;SECOND" + name, "/MSGS;WC;1;BASE" + name},
                                inputOpen ? "REP" + name + "\n\n" : "", options);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(readFile(path("SRC")), source);
        EXPECT_EQ(readFile(path("OUT" + name)).size(), 3u * 400);
        EXPECT_EQ(readFile(path("SECOND" + name)).size(), 3u * 400);
        EXPECT_EQ(readFile(path("BASE" + name)).size(), 128u + 256) << "the export tool ran";
        EXPECT_FALSE(exists(path("utimsgs.txt")));
        EXPECT_EQ(exists(path("REP" + name)), inputOpen);
        if (inputOpen) {
            EXPECT_EQ(readFile(path("REP" + name)).substr(0, kReportTitle.size()), kReportTitle);
            EXPECT_EQ(readFile(path("REP" + name)).find("Processing"), std::string::npos);
        }
        if (closed.front() == 2) {
            EXPECT_EQ(r.out.substr(0, kBanner.size()), kBanner);
        }
    }
}

// A FIFO (also through a symbolic link) or a device as the source user file is refused at once:
// the banner, the refusal, and the empty target that the opening leaves; nothing waits.
TEST_F(HostBoundary, NonRegularSourceIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0666), 0);
    ASSERT_EQ(symlink(path("FIFO").c_str(), path("LINK").c_str()), 0);
    for (const std::string& given : {path("FIFO"), path("LINK"), std::string("/dev/zero")}) {
        SCOPED_TRACE(given);
        std::filesystem::remove(path("OUT"));
        const RunResult r = run({"/USERS;" + given + ";OUT"}, "");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kBanner + "Unable to initialize file...\n");
        EXPECT_EQ(readFile(path("OUT")), "");
    }
}

// An export tool that leaves a FIFO as utimsgs.txt: the export file is refused as one that
// cannot be opened (its window on standard error, a key from the closed input), the base keeps
// its first block, and the FIFO is removed as the export file always is.
TEST_F(HostBoundary, ExportFileThatIsAFifoIsRefused) {
    std::filesystem::create_directories(path("bin"));
    testhost::writeScript(path("bin/UTIEXPRT"), "mkfifo utimsgs.txt\n");
    RunOptions options;
    options.pathPrepend = {path("bin")};
    const RunResult r = run({"/MSGS;WC;1;BASE"}, "", options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + "Unable to initialize file...\n");
    EXPECT_NE(r.err.find("(5:3) Error Opening File - Access denied\nutimsgs.txt\npress any key to continue\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(path("BASE")).size(), 128u);
    EXPECT_FALSE(exists(path("utimsgs.txt")));
}

// A FIFO named for the report is written when a reader is already there, and otherwise counts
// as a destination that cannot be opened: the run does not wait for a reader.
TEST_F(HostBoundary, ReportFifoIsWrittenOnlyToAWaitingReader) {
    ASSERT_EQ(mkfifo(path("REP").c_str(), 0666), 0);
    const RunResult alone = run({"/USERS;SRC;OUT"}, "REP\n");
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_EQ(alone.out, kBanner + "Processing . . . 2\nFinished!\n\n" + kReportPrompt + "REP\n\n");
    EXPECT_EQ(readFile(path("OUT")).size(), 3u * 400);

    const int reader = ::open(path("REP").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const RunResult read = run({"/USERS;SRC;OUT2"}, "REP\n");
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, kBanner + "Processing . . . 2\nFinished!\n\n" + kReportPrompt + "REP\n\n");
    std::string report;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(reader, chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<size_t>(got));
    ::close(reader);
    EXPECT_EQ(report.substr(0, kReportTitle.size()), kReportTitle);
    EXPECT_NE(report.find("GOLD"), std::string::npos);
    EXPECT_EQ(report.back(), '\f');
}

// A target holding wildcards: one that matches a name in its folder exists; one that matches
// nothing cannot be made, and no file with wildcard characters ever appears.
TEST_F(HostBoundary, WildcardTargetsAreSearchedNeverMade) {
    struct Case {
        const char* target;
        std::string out;
    } cases[] = {
        {"*", "(*) already exists, conversion aborted...\n"},
        {"S?C", "(S?C) already exists, conversion aborted...\n"},
        {"*.NEW", "Unable to initialize file...\n"},
        {"OUT?", "Unable to initialize file...\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run({std::string("/USERS;SRC;") + c.target, std::string("/MSGS;WC;1;") + c.target}, "");
        EXPECT_EQ(r.exitCode, 0) << c.target;
        const std::string msgsOut =
            c.out.find("exists") != std::string::npos ? c.out : "Unable to initialize file...\n";
        EXPECT_EQ(r.out, kBanner + c.out + msgsOut) << c.target;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find_first_of("*?"), std::string::npos) << name;
        }
        EXPECT_EQ(readFile(path("SRC")), source);
        EXPECT_FALSE(exists(path("utimsgs.txt")));
    }
}

}  // namespace
