// Both conversions on the fakes: a target is created new or not at all, and a target that cannot
// be put on stable storage is a write failure, said as one, with the host's reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/checks/scenario.h"
#include "msgs/convert.h"
#include "platform/fake/fake_keyboard.h"
#include "run/switch_run.h"
#include "users/convert.h"

namespace {

using fake::FileOp;

// One user record of the Wildcat! layout (1024 bytes, its length at offset 12), named Ann with
// profile GOLD.
std::vector<uint8_t> oneUser() {
    std::vector<uint8_t> record(1024, 0);
    record[13] = 0x04;
    const std::string name = "Ann";
    const std::string profile = "GOLD";
    record[4] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), record.begin() + 5);
    record[124] = static_cast<uint8_t>(profile.size());
    std::copy(profile.begin(), profile.end(), record.begin() + 125);
    return record;
}

const std::string kExport =
    "alice\r\nBob\r\nhello\r\n7\r\n0\r\n01/02/93\r\n10:20:30\r\nPUBLIC\r\nY\r\nN\r\nTEXT:\r\nLine one\r\n\xFF\r\n";

fake::FakeFileServices* toolFiles = nullptr;
void exportTool(const char*) { toolFiles->addFile("utimsgs.txt", kExport); }

struct Converter {
    const char* what;
    const char* switchName;
    const char* parameters;
    const char* target;
};
const Converter kConverters[] = {
    {"users", kUsersSwitch, "SRC;OUT", "OUT"},
    {"messages", kMsgsSwitch, "WC;1;OUT", "OUT"},
};

// Runs one switch on run's fakes; true when it failed.
bool convert(fuzzcheck::Scenario& run, const Converter& c) {
    run.files.addFile("SRC", oneUser());
    run.files.addDir("WC");
    toolFiles = &run.files;
    run.fakeConsole->process.onRun = exportTool;
    run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);                   // no report
    run.fakeConsole->process.env["ZANTEX_SYSOP_PASSWORD"] = "SWORDFISH";  // no warning of the default
    switchBegin(c.switchName, c.parameters);
    if (c.switchName == std::string(kUsersSwitch))
        convertUsers(c.parameters);
    else
        convertMessages(c.parameters);
    return switchEnd();
}

// A file the existence check did not see (it came after, as another run's target would) is
// refused when the target is created, with the existence check's own words, and is never opened.
TEST(TargetCreation, ATargetTheCheckMissedIsRefusedAtItsCreation) {
    for (const Converter& c : kConverters) {
        SCOPED_TRACE(c.what);
        fuzzcheck::Scenario run;
        run.files.addFile(c.target, "another run's");
        run.files.addFault(fake::failPath(FileOp::Probe, c.target, fake::kErrFileNotFound, fake::kForever));
        EXPECT_TRUE(convert(run, c));
        EXPECT_EQ(run.console(), std::string("(") + c.target + ") already exists, conversion aborted...\n");
        EXPECT_EQ(run.files.text(c.target), "another run's");
        for (const fake::FileCall& call : run.files.calls())
            EXPECT_FALSE(call.path == c.target && call.op == FileOp::Open) << "the target was opened";
        EXPECT_TRUE(run.log.notices.empty());
        EXPECT_EQ(run.files.openHandleCount(), 0);
        EXPECT_FALSE(run.files.exists("utimsgs.txt"));
    }
}

// The target is flushed once, before the run is called finished; a flush that fails is the
// converter's write failure, with the host's words on standard error.
TEST(TargetCreation, AFlushThatFailsIsAWriteFailure) {
    const std::string failed[] = {
        "Processing . . . 1\nUnable to add record to (OUT), aborting...\nFinished!\n\n"
        "Ready to write security profile -> security level report.\nFile or device to write report to:  \n\n",
        "Processing . . . 12\n\nUnable to write message...\n",  // the count drawn over itself
    };
    const std::string done[] = {
        "Processing . . . 1\nFinished!\n\n"
        "Ready to write security profile -> security level report.\nFile or device to write report to:  \n\n",
        "Processing . . . 12\nFinished!\n\n",
    };
    for (size_t i = 0; i < std::size(kConverters); ++i) {
        const Converter& c = kConverters[i];
        SCOPED_TRACE(c.what);
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "flush fails" : "flush goes");
            fuzzcheck::Scenario run;
            if (fails) {
                fake::Fault fault = fake::failPath(FileOp::Flush, c.target, fake::kErrAccessDenied);
                fault.reason = "Input/output error";
                run.files.addFault(fault);
            }
            EXPECT_EQ(convert(run, c), fails);
            EXPECT_EQ(run.console(), fails ? failed[i] : done[i]);
            EXPECT_EQ(run.files.callCount(FileOp::Flush), 1);
            EXPECT_EQ(run.log.notices, fails ? std::vector<std::string>{"zantex: cannot write OUT: Input/output error"}
                                             : std::vector<std::string>{});
            // What the report is never written over: the source user file and the target.
            const std::vector<std::string> converted =
                i == 0 ? std::vector<std::string>{"SRC", "OUT"} : std::vector<std::string>{"OUT"};
            EXPECT_EQ(run.files.converted(), converted);
        }
    }
}

}  // namespace
