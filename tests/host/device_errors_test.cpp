// Device errors in the middle of a file, from a preload library that makes reads or writes of
// one named file fail with EIO past a given offset: the file layer fails the whole operation and
// puts the position back, the export file's reader goes through the retry policy, and a failed
// read of the user source is said, never taken for the end of the file.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::exists;
using testhost::faultEnvironment;
using testhost::kBanner;
using testhost::readFile;
using testhost::RunResult;
using testhost::writeFile;

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t got = 0;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
        pclose(pipe);
    }
    return out;
}

class DeviceErrors : public testhost::HostFixture {
protected:
    // The file layer driven step by step under the injected device.
    std::vector<std::string> steps(const std::vector<std::string>& environment, const std::string& arguments) {
        std::string command = "cd " + scratch.path() + " && env";
        for (const auto& entry : environment) command += " '" + entry + "'";
        command += std::string(" ") + ZANTEX_FAULT_STEPS + " " + arguments;
        std::vector<std::string> lines;
        const std::string out = capture(command);
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = out.find('\n', start);
            lines.push_back(out.substr(start, end - start));
            start = end == std::string::npos ? out.size() : end + 1;
        }
        return lines;
    }

    // A conference of count messages, each with a few text lines.
    void makeCountedConference(const std::string& home, int count) {
        std::string description;
        for (int i = 1; i <= count; ++i) {
            description += "message\ntext1: Sender " + std::to_string(i) + "\ntext2: All\ntext3: Subject " +
                           std::to_string(i) + "\nnumber: " + std::to_string(i) +
                           "\nsecond: 0\ndate: 01-02-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\n";
            for (int line = 0; line < 4; ++line)
                description += "Line " + std::to_string(line) + " of message " + std::to_string(i) + "\n";
            description += ".end\n";
        }
        makeConference(home, 1, description);
    }

    RunResult run(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& environment) {
        return testhost::runZantex(args, linkedRun(input, environment));
    }
};

// Reads and writes that meet the failing device after part of their bytes: the whole operation
// fails with the fail answer's code and the device's number, the position is where it started,
// and once the device is well again the same bytes are read or written. The same on a file held
// shut to others (its position and length kept by the host, read through a window) and on a
// shared one.
TEST_F(DeviceErrors, TransferFailsWholeAndThePositionStays) {
    std::string data;
    for (int i = 0; i < 10000; ++i) data += static_cast<char>('a' + i % 26);
    struct Case {
        const char* mode;
        const char* limit;
        std::string steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"40",
         "ZANTEX_FAULT_READ_FROM=3000",
         "read:2048 read:2048 heal:sick read:2048",
         {"open -> 0 code=0 device=0 pos=0", "read -> 2048 code=0 device=0 pos=2048 data=" + data.substr(0, 2048),
          "read -> -1 code=83 device=11 pos=2048", "heal -> 0 code=83 device=11 pos=2048",
          "read -> 2048 code=0 device=11 pos=4096 data=" + data.substr(2048, 2048)}},
        {"12",
         "ZANTEX_FAULT_READ_FROM=3000",
         "read:2048 read:2048 heal:sick read:2048",
         {"open -> 0 code=0 device=0 pos=0", "read -> 2048 code=0 device=0 pos=2048 data=" + data.substr(0, 2048),
          "read -> -1 code=83 device=11 pos=2048", "heal -> 0 code=83 device=11 pos=2048",
          "read -> 2048 code=0 device=11 pos=4096 data=" + data.substr(2048, 2048)}},
        {"12",
         "ZANTEX_FAULT_WRITE_FROM=3000",
         "seek:2000 write:2048 heal:sick write:2048",
         {"open -> 0 code=0 device=0 pos=0", "seek -> 2000 code=0 device=0 pos=2000",
          "write -> -1 code=83 device=10 pos=2000", "heal -> 0 code=83 device=10 pos=2000",
          "write -> 2048 code=0 device=10 pos=4048"}},
        {"42",
         "ZANTEX_FAULT_WRITE_FROM=3000",
         "seek:2000 write:2048 heal:sick write:2048",
         {"open -> 0 code=0 device=0 pos=0", "seek -> 2000 code=0 device=0 pos=2000",
          "write -> -1 code=83 device=10 pos=2000", "heal -> 0 code=83 device=10 pos=2000",
          "write -> 2048 code=0 device=10 pos=4048"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.limit);
        writeFile(path("data.bin"), data);
        writeFile(path("sick"), "");
        const auto lines = steps(faultEnvironment("data.bin", {c.limit, "ZANTEX_FAULT_WHILE=" + path("sick")}),
                                 std::string("open:") + c.mode + ":data.bin " + c.steps);
        EXPECT_EQ(lines, c.expected);
        const std::string after = readFile(path("data.bin"));
        if (std::string(c.limit).find("WRITE") != std::string::npos)
            EXPECT_EQ(after, data.substr(0, 2000) + std::string(2048, 'w') + data.substr(4048));
        else
            EXPECT_EQ(after, data);
    }
}

// An open that meets the failing device is a general failure: it moves no data.
TEST_F(DeviceErrors, OpenFailsAsAGeneralFailure) {
    writeFile(path("data.bin"), "some data");
    for (const char* mode : {"40", "12"}) {
        const auto lines =
            steps(faultEnvironment("data.bin", {"ZANTEX_FAULT_OPEN=1"}), std::string("open:") + mode + ":data.bin");
        EXPECT_EQ(lines, std::vector<std::string>{"open -> -1 code=83 device=12 pos=-1"}) << mode;
    }
}

// The export file failing from byte 3,000 on. When the device recovers within the silent
// retries, the base and the output are those of a run without faults: no line lost or read
// twice.
TEST_F(DeviceErrors, ExportReadFailuresGoThroughTheRetryPolicy) {
    makeCountedConference("WC", 40);
    const RunResult clean = run({"/MSGS;WC;1;REF"}, "", {});
    ASSERT_EQ(clean.exitCode, 0);
    const std::string reference = readFile(path("REF"));
    ASSERT_GT(reference.size(), 128u * 40);
    ASSERT_GT(std::filesystem::file_size(path("WC/export/conf1.txt")), 6000u);

    const RunResult recovered =
        run({"/MSGS;WC;1;BASE"}, "",
            faultEnvironment("utimsgs.txt", {"ZANTEX_FAULT_READ_FROM=3000", "ZANTEX_FAULT_TIMES=3"}));
    EXPECT_EQ(recovered.exitCode, 0);
    EXPECT_EQ(recovered.out, clean.out);
    EXPECT_EQ(readFile(path("BASE")), reference);
    EXPECT_EQ(recovered.err.find("Error Reading File"), std::string::npos) << "three silent retries, no window";
    EXPECT_FALSE(exists(path("utimsgs.txt")));
}

// The export file failing for good from byte 3,000 on, given up on at the window: by ESC, or by
// the policy itself after three automatic retries when standard input has ended (empty, or
// holding only a line for a later prompt, its writer gone). The run ends as a failed append
// does: one window's worth of tries, the reason on standard error, the messages before the one
// being read exactly as in a run without faults, the header block as created, so the inspector
// finds the base incomplete.
struct GivenUp {
    const char* what;
    const char* input;
    size_t windows;
};

void PrintTo(const GivenUp& given, std::ostream* os) { *os << given.what; }

class ExportReadGivenUp : public DeviceErrors, public ::testing::WithParamInterface<GivenUp> {};

TEST_P(ExportReadGivenUp, EndsAsAFailedAppend) {
    makeCountedConference("WC", 40);
    const RunResult clean = run({"/MSGS;WC;1;REF"}, "", {});
    ASSERT_EQ(clean.exitCode, 0);
    const std::string reference = readFile(path("REF"));

    const RunResult r = run({"/MSGS;WC;1;GIVEN"}, GetParam().input,
                            faultEnvironment("utimsgs.txt", {"ZANTEX_FAULT_READ_FROM=3000", "ZANTEX_STRICT_EXIT=1"}));
    EXPECT_EQ(r.exitCode, 2);
    const std::string window =
        "(30:2) Error Reading File - Read fault\nutimsgs.txt\n"
        "Automatic retry in 10 seconds.  Press ESC to cancel.\n";
    size_t windows = 0;
    for (size_t at = r.err.find(window); at != std::string::npos; at = r.err.find(window, at + 1)) ++windows;
    EXPECT_EQ(windows, GetParam().windows) << r.err;
    EXPECT_NE(r.err.find("zantex: cannot read utimsgs.txt: Input/output error\n"), std::string::npos) << r.err;

    const std::string base = readFile(path("GIVEN"));
    size_t messages = 0;
    size_t at = 128;
    while (at < base.size()) {
        ++messages;
        at += 128u * static_cast<uint8_t>(base[at + 9]);
    }
    ASSERT_EQ(at, base.size());
    ASSERT_GT(messages, 0u);
    ASSERT_LT(base.size(), reference.size());
    EXPECT_EQ(base.substr(128), reference.substr(128, base.size() - 128));
    EXPECT_EQ(base.substr(0, 128), std::string(16, '\0') + std::string(112, ' '));
    EXPECT_EQ(r.out, kBanner + "Processing . . . " + std::to_string(messages + 1) +
                         "\nUnable to read record from (utimsgs.txt), aborting...\n");
    EXPECT_FALSE(exists(path("utimsgs.txt")));
    EXPECT_EQ(testhost::runProgram(ZANTEX_INSPECT_BINARY, {"--check", "cvnmsgs", path("GIVEN")}).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(DeviceErrors, ExportReadGivenUp,
                         ::testing::Values(GivenUp{"Escape", "\x1b", 1}, GivenUp{"InputEnded", "", 3},
                                           GivenUp{"InputEndedAfterALine", "LEVELS\n", 3}),
                         [](const auto& given) { return std::string(given.param.what); });

// The export file's open failing on the device: the countdown window shows a general failure
// (not a read or write fault), ESC gives up, and the run reports that the file cannot be opened.
TEST_F(DeviceErrors, ExportOpenFailureIsAGeneralFailure) {
    makeCountedConference("WC", 2);
    const RunResult r = run({"/MSGS;WC;1;BASE"}, "\x1b", faultEnvironment("utimsgs.txt", {"ZANTEX_FAULT_OPEN=1"}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + "Unable to initialize file...\n");
    EXPECT_NE(r.err.find("(31:2) Error Opening File - General failure"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(path("utimsgs.txt")));
}

// A failed write of a target (a device error past its first block, or a small tmpfs that runs
// full) is said in the converter's words and with the host's reason on standard error, and it
// fails the run for scripts. The message base's header block, written back whole after the
// failed append, does not take the reason back.
TEST_F(DeviceErrors, FailedTargetWriteGivesTheHostReason) {
    makeCountedConference("WC", 40);
    std::string table;
    for (int i = 0; i < 60; ++i) table += "User" + std::to_string(i) + "|Dallas|TX||||GOLD\n";
    makeUsers("SRC", table);
    // The full disk is a small tmpfs where one can be mounted, else a file size limit.
    const std::string small = path("small");
    std::filesystem::create_directory(small);
    const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") == 0;
    struct Unmount {
        std::string at;
        bool mounted;
        ~Unmount() {
            if (mounted) umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{small, mounted};
    const long fullLimit = mounted ? -1 : 8192;
    const std::string full = mounted ? "No space left on device\n" : "File too large\n";

    struct Case {
        const char* what;
        std::string parameters;
        std::vector<std::string> environment;
        long sizeLimit;
        std::string message;
        std::string reason;
    } cases[] = {
        {"base, device error", "/MSGS;WC;1;BASE", faultEnvironment("BASE", {"ZANTEX_FAULT_WRITE_FROM=1000"}), -1,
         "\n\nUnable to write message...\n", "zantex: cannot write BASE: Input/output error\n"},
        {"base, disk full",
         "/MSGS;WC;1;" + small + "/BASE",
         {},
         fullLimit,
         "\n\nUnable to write message...\n",
         "zantex: cannot write " + small + "/BASE: " + full},
        {"user file, device error", "/USERS;SRC;OUT", faultEnvironment("OUT", {"ZANTEX_FAULT_WRITE_FROM=1000"}), -1,
         "\nUnable to add record to (OUT), aborting...\n", "zantex: cannot write OUT: Input/output error\n"},
        {"user file, disk full",
         "/USERS;SRC;" + small + "/OUT",
         {},
         fullLimit,
         "\nUnable to add record to (" + small + "/OUT), aborting...\n",
         "zantex: cannot write " + small + "/OUT: " + full},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.environment.push_back("ZANTEX_STRICT_EXIT=1");
        testhost::RunOptions options = linkedRun("\n", c.environment);
        options.fileSizeLimit = c.sizeLimit;
        const RunResult r = testhost::runZantex({c.parameters}, options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

// The user source failing in the middle (read through the host's window on a file held shut to
// others): the users before the fault are converted, the failure is said in the loop's own words
// and in the conversion log, the report follows, and the source is untouched.
TEST_F(DeviceErrors, SourceReadFailureIsSaidNotTakenForTheEnd) {
    std::string table;
    for (int i = 0; i < 200; ++i) table += "User" + std::to_string(i) + "|Dallas|TX||||GOLD\n";
    makeUsers("SRC", table);
    const std::string source = readFile(path("SRC"));
    const size_t recordLength =
        static_cast<size_t>(static_cast<uint8_t>(source[12]) | static_cast<uint8_t>(source[13]) << 8);
    ASSERT_EQ(source.size(), 200 * recordLength);
    const size_t faultAt = 120 * recordLength + 100;

    const RunResult r = run({"/USERS;SRC;OUT"}, "\n",
                            faultEnvironment("SRC", {"ZANTEX_FAULT_READ_FROM=" + std::to_string(faultAt),
                                                     "ZANTEX_LOG=" + path("conv.log")}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kBanner + "Processing . . . 120\nUnable to read record from (SRC), aborting...\nFinished!\n\n" +
                         testhost::kReportPrompt + "\n\n");
    EXPECT_EQ(readFile(path("OUT")).size(), 400u * 121);
    EXPECT_EQ(readFile(path("SRC")), source);
    EXPECT_NE(readFile(path("conv.log")).find("Unable to read record from (SRC), aborting..."), std::string::npos)
        << readFile(path("conv.log"));
}

}  // namespace
