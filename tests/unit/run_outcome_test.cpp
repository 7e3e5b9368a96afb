// How a switch went: an error window that gives up counts as a failure, one whose retry gets
// through does not; the host's reasons are told once per path at the switch's end, and a later
// success on the same path takes its reason back.
#include <gtest/gtest.h>

#include "export_block_fixture.h"
#include "fileio/retry.h"
#include "run/outcome.h"
#include "run/switch_run.h"

namespace retrytest {
namespace {

using fake::FileOp;

constexpr char kLocked[] = "Resource temporarily unavailable";

class Outcome : public ExportBlockTest {
protected:
    void SetUp() override {
        ExportBlockTest::SetUp();
        runBegin();
    }

    fake::Fault lockedRead(int times, bool withReason) const {
        fake::Fault lock = fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, times);
        if (withReason) lock.reason = kLocked;
        return lock;
    }
};

TEST_F(Outcome, WindowThatGivesUpFailsTheSwitchAndTellsTheReason) {
    struct Case {
        const char* what;
        int lockedReads;  // fake::kForever: the lock never clears
        bool escape;      // ESC during the countdown
        bool withReason;  // the host names a reason
        int16_t result;
        bool failed;
    } cases[] = {
        {"three quiet retries get through", 3, false, true, kBlock, false},
        {"the countdown's retry gets through", 4, false, true, kBlock, false},
        {"ESC during the countdown gives up", fake::kForever, true, true, -1, true},
        {"giving up fails the switch without a reason too", fake::kForever, true, false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.clearFaults();
        files.addFault(lockedRead(c.lockedReads, c.withReason));
        if (c.escape) console->keyboard.pushKey(fake::kKeyEscape, now() + 75 + 300);
        runBegin();
        log.notices.clear();
        fileSeek(handle, 0, plat::kSeekStart);

        EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), c.result);
        switchEnd();

        EXPECT_EQ(outcomeHasFailed(), c.failed);
        const std::vector<std::string> told =
            c.failed && c.withReason
                ? std::vector<std::string>{std::string("zantex: cannot read utimsgs.txt: ") + kLocked}
                : std::vector<std::string>{};
        EXPECT_EQ(log.notices, told);
    }
}

TEST_F(Outcome, ReasonsAreToldOncePerPathInTheOrderTheyCame) {
    fake::Fault open = fake::failPath(FileOp::Open, "A", fake::kErrAccessDenied, fake::kForever);
    open.reason = "Permission denied";
    files.addFault(open);
    fake::Fault create = fake::failPath(FileOp::Create, "B", fake::kErrPathNotFound, fake::kForever);
    create.reason = "No such file or directory";
    files.addFault(create);
    files.addFault(fake::failPath(FileOp::Open, "C", fake::kErrAccessDenied, fake::kForever));  // no reason
    fake::Fault folder = fake::failPath(FileOp::MakeDir, "D", fake::kErrAccessDenied, fake::kForever);
    folder.reason = "File exists";
    files.addFault(folder);

    EXPECT_EQ(fileOpen("A", plat::kModeReadDenyNone), -1);
    EXPECT_EQ(fileCreate("B", plat::kModeReadDenyNone, 0), -1);
    EXPECT_EQ(fileOpen("A", plat::kModeReadDenyNone), -1);  // the same path again: still one line
    EXPECT_EQ(fileOpen("C", plat::kModeReadDenyNone), -1);
    EXPECT_EQ(fileMakeDir("D"), -1);  // an answer (the folder is there), never told
    EXPECT_FALSE(outcomeHasFailed()) << "nothing is told before the switch ends";
    switchEnd();

    EXPECT_EQ(log.notices, (std::vector<std::string>{"zantex: cannot open A: Permission denied",
                                                     "zantex: cannot create B: No such file or directory"}));
    EXPECT_TRUE(outcomeHasFailed());
    log.notices.clear();
    EXPECT_EQ(fileOpen("A", plat::kModeReadDenyNone), -1);  // held by the run that has ended
    runBegin();
    switchEnd();
    EXPECT_EQ(log.notices, std::vector<std::string>{}) << "a new switch starts with none";
    EXPECT_FALSE(outcomeHasFailed());
}

}  // namespace
}  // namespace retrytest
