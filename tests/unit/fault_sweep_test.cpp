// Every file call of a conversion failing in its turn: the first, then the second, and so on
// until a run goes through without meeting the fault. After each run, either the switch said
// that it failed (a failure message, or a reason on standard error) or its target is byte for
// byte that of the run without faults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileio/textreader.h"
#include "msgs/convert.h"
#include "platform/fake/fake_directories.h"
#include "retry_fixture.h"
#include "run/switch_run.h"
#include "users/convert.h"

namespace retrytest {
namespace {

using fake::FileOp;

constexpr char kReason[] = "Input/output error";

std::string userRecord(const std::string& name, const std::string& profile) {
    std::string record(1024, '\0');
    record[4] = static_cast<char>(name.size());
    record.replace(5, name.size(), name);
    record[124] = static_cast<char>(profile.size());
    record.replace(125, profile.size(), profile);
    return record;
}

std::string exportRecord(int number, const std::vector<std::string>& text) {
    std::string out = "From\r\nTo\r\nSubject\r\n" + std::to_string(number) +
                      "\r\n0\r\n01-02-93\r\n10:00\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\n";
    for (const std::string& line : text) out += line + "\r\n";
    return out + "\xFF\r\n";
}

struct Conversion {
    const char* what;
    const char* switchName;
    void (*convert)(const char* parameters);
    const char* parameters;
    const char* target;
    void (*prepare)(fake::FakeFileServices& files);
};

// The export tool leaves its file where the run's file services keep their files.
fake::FakeFileServices* runFiles = nullptr;

void exportTool(const char*) {
    std::string data =
        exportRecord(7, {"one", "two"}) + exportRecord(9, {std::string(200, 'x'), "end"}) + exportRecord(12, {"last"});
    runFiles->addFile("utimsgs.txt", data);
}

const Conversion kConversions[] = {
    {"users", "USERS", convertUsers, "SRC;DST", "DST",
     [](fake::FakeFileServices& files) {
         std::string source = userRecord("Ann", "GOLD") + userRecord("", "") + userRecord("Bea", "SILVER");
         source[12] = 0x00;
         source[13] = 0x04;
         files.addFile("SRC", source);
     }},
    {"messages", "MSGS", convertMessages, "wc;1;BASE", "BASE",
     [](fake::FakeFileServices& files) { files.addDir("wc"); }},
};

class FaultSweep : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        installLogFile(log);
        // Every window is answered at once (an ESC once the wait finds no key).
        console->keyboard.pollLimit = 20;
        console->process.onRun = exportTool;
        // A small reader buffer: the export file takes many fills, each a call to fail.
        textSetAllocationGate([](uint16_t size) { return size > kReaderMinBuffer; });
    }
    void TearDown() override {
        textSetAllocationGate(nullptr);
        runFiles = nullptr;
        plat::Services s = plat::services();
        s.files = &files;
        plat::install(s);
        RetryTest::TearDown();
    }

    struct Result {
        bool failed = false;
        bool faultMet = false;
        FileOp failedOp = FileOp::Any;
        std::string out;
        size_t notices = 0;
        std::vector<uint8_t> target;
    };

    // One switch as the front end runs it, on fresh files, the nth file call failing (0: none).
    Result run(const Conversion& c, int nth) {
        fake::FakeFileServices fresh;
        c.prepare(fresh);
        fresh.setClock(&console->clock);
        runFiles = &fresh;
        plat::Services s = plat::services();
        s.files = &fresh;
        plat::install(s);
        if (nth > 0) {
            fake::Fault fault = fake::failNth(FileOp::Any, nth, fake::kErrAccessDenied);
            fault.reason = kReason;
            fresh.addFault(fault);
        }
        console->stream.text.clear();
        console->keyboard.keys.clear();
        console->keyboard.pushKey(fake::kKeyEnter);  // the report prompt: no report
        log.notices.clear();

        switchBegin(c.switchName, c.parameters);
        c.convert(c.parameters);
        Result r;
        r.failed = switchEnd();
        r.faultMet = nth > 0 && static_cast<int>(fresh.calls().size()) >= nth;
        if (r.faultMet) r.failedOp = fresh.calls()[static_cast<size_t>(nth - 1)].op;
        r.out = console->stream.text;
        r.notices = log.notices.size();
        r.target = fresh.bytes(c.target);
        // A close that fails leaves the fake's handle open (a host descriptor is gone either way).
        if (r.failedOp != FileOp::Close) {
            EXPECT_EQ(fresh.openHandleCount(), 0) << "every file closed";
        }
        runFiles = nullptr;
        return r;
    }

    fake::FakeLogFile log;
};

TEST_F(FaultSweep, EveryFailedCallIsSaidOrLeavesTheTargetWhole) {
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.what);
        const Result clean = run(c, 0);
        ASSERT_FALSE(clean.failed) << clean.out;
        ASSERT_GT(clean.target.size(), 400u);
        int failedRuns = 0;
        int nth = 1;
        for (;; ++nth) {
            SCOPED_TRACE("file call " + std::to_string(nth) + " fails");
            const Result r = run(c, nth);
            if (!r.faultMet) {
                EXPECT_FALSE(r.failed);
                EXPECT_EQ(r.target, clean.target);
                break;
            }
            if (r.target == clean.target) continue;
            ++failedRuns;
            EXPECT_TRUE(r.failed) << r.out << " op " << static_cast<int>(r.failedOp);
            // Said where the operator or a script sees it: a message of its own, or a reason.
            EXPECT_TRUE(r.out != clean.out || r.notices > 0) << r.out;
        }
        EXPECT_GT(nth, 20) << "a run makes more file calls than that";
        EXPECT_GT(failedRuns, 0);
    }
}

}  // namespace
}  // namespace retrytest
