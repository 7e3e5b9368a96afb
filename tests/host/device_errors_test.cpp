// Device errors in the middle of a file, from a preload library that makes reads or writes of
// one named file fail with EIO past a given offset: the file layer fails the whole operation and
// puts the position back, the export file's reader goes through the retry policy, and a failed
// read of the user source is said, never taken for the end of the file.
#include <gtest/gtest.h>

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
            for (int line = 0; line < 4; ++line) description += "Line " + std::to_string(line) + " of message " + std::to_string(i) + "\n";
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
        {"40", "ZANTEX_FAULT_READ_FROM=3000", "read:2048 read:2048 heal:sick read:2048",
         {"open -> 0 code=0 device=0 pos=0", "read -> 2048 code=0 device=0 pos=2048 data=" + data.substr(0, 2048),
          "read -> -1 code=83 device=11 pos=2048", "heal -> 0 code=83 device=11 pos=2048",
          "read -> 2048 code=0 device=11 pos=4096 data=" + data.substr(2048, 2048)}},
        {"12", "ZANTEX_FAULT_READ_FROM=3000", "read:2048 read:2048 heal:sick read:2048",
         {"open -> 0 code=0 device=0 pos=0", "read -> 2048 code=0 device=0 pos=2048 data=" + data.substr(0, 2048),
          "read -> -1 code=83 device=11 pos=2048", "heal -> 0 code=83 device=11 pos=2048",
          "read -> 2048 code=0 device=11 pos=4096 data=" + data.substr(2048, 2048)}},
        {"12", "ZANTEX_FAULT_WRITE_FROM=3000", "seek:2000 write:2048 heal:sick write:2048",
         {"open -> 0 code=0 device=0 pos=0", "seek -> 2000 code=0 device=0 pos=2000",
          "write -> -1 code=83 device=10 pos=2000", "heal -> 0 code=83 device=10 pos=2000",
          "write -> 2048 code=0 device=10 pos=4048"}},
        {"42", "ZANTEX_FAULT_WRITE_FROM=3000", "seek:2000 write:2048 heal:sick write:2048",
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
        const auto lines = steps(faultEnvironment("data.bin", {"ZANTEX_FAULT_OPEN=1"}),
                                 std::string("open:") + mode + ":data.bin");
        EXPECT_EQ(lines, std::vector<std::string>{"open -> -1 code=83 device=12 pos=-1"}) << mode;
    }
}

// The export file failing from byte 3,000 on. When the device recovers within the silent
// retries, the base and the output are those of a run without faults: no line lost or read
// twice. When it does not, the countdown window appears (on standard error), and ESC gives up:
// the messages read before stay, with their counts, under the normal end.
TEST_F(DeviceErrors, ExportReadFailuresGoThroughTheRetryPolicy) {
    makeCountedConference("WC", 40);
    const RunResult clean = run({"/MSGS;WC;1;REF"}, "", {});
    ASSERT_EQ(clean.exitCode, 0);
    const std::string reference = readFile(path("REF"));
    ASSERT_GT(reference.size(), 128u * 40);
    ASSERT_GT(std::filesystem::file_size(path("WC/export/conf1.txt")), 6000u);

    const RunResult recovered =
        run({"/MSGS;WC;1;BASE"}, "", faultEnvironment("utimsgs.txt", {"ZANTEX_FAULT_READ_FROM=3000", "ZANTEX_FAULT_TIMES=3"}));
    EXPECT_EQ(recovered.exitCode, 0);
    EXPECT_EQ(recovered.out, clean.out);
    EXPECT_EQ(readFile(path("BASE")), reference);
    EXPECT_EQ(recovered.err.find("Error Reading File"), std::string::npos) << "three silent retries, no window";
    EXPECT_FALSE(exists(path("utimsgs.txt")));

    // Given up inside a message's text, the text read so far makes the message and the next
    // record's first line meets the device again: a second window, a second ESC.
    const RunResult given =
        run({"/MSGS;WC;1;GIVEN"}, "\x1b\x1b", faultEnvironment("utimsgs.txt", {"ZANTEX_FAULT_READ_FROM=3000"}));
    EXPECT_EQ(given.exitCode, 0);
    const std::string window = "(30:2) Error Reading File - Read fault\nutimsgs.txt\n"
                               "Automatic retry in 10 seconds.  Press ESC to cancel.\n";
    const size_t first = given.err.find(window);
    EXPECT_NE(first, std::string::npos) << given.err;
    EXPECT_EQ(given.out.substr(0, kBanner.size()), kBanner);
    EXPECT_NE(given.out.find("\nFinished!\n\n"), std::string::npos) << given.out;
    const std::string base = readFile(path("GIVEN"));
    ASSERT_GT(base.size(), 128u);
    ASSERT_LT(base.size(), reference.size());
    // Every message before the last is that of the clean run; the last one at least by its
    // header's status and numbers, its text as far as it was read.
    size_t at = 128;
    size_t last = at;
    while (at < base.size()) {
        last = at;
        at += 128u * static_cast<uint8_t>(base[at + 9]);
    }
    EXPECT_EQ(at, base.size());
    EXPECT_EQ(base.substr(128, last - 128), reference.substr(128, last - 128));
    EXPECT_EQ(base.substr(last, 9), reference.substr(last, 9));
    EXPECT_NE(base.substr(0, 12), reference.substr(0, 12)) << "counts of fewer messages";
    EXPECT_FALSE(exists(path("utimsgs.txt")));
}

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

// The user source failing in the middle (read through the host's window on a file held shut to
// others): the users before the fault are converted, the failure is said in the loop's own words
// and in the conversion log, the report follows, and the source is untouched.
TEST_F(DeviceErrors, SourceReadFailureIsSaidNotTakenForTheEnd) {
    std::string table;
    for (int i = 0; i < 200; ++i) table += "User" + std::to_string(i) + "|Dallas|TX||||GOLD\n";
    makeUsers("SRC", table);
    const std::string source = readFile(path("SRC"));
    const size_t recordLength = static_cast<size_t>(static_cast<uint8_t>(source[12]) | static_cast<uint8_t>(source[13]) << 8);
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
