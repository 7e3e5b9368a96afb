// Break and critical-error handlers: installation, restoration, and what a device error leaves.
#include "fileio/handlers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "retry_fixture.h"

namespace retrytest {
namespace {

using fake::FileOp;

plat::CriticalAnswer previousHandler(uint8_t, uint8_t) { return plat::CriticalAnswer::Retry; }

class Handlers : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        files.setCriticalErrorHandler(previousHandler);
    }
    void TearDown() override {
        sysRestoreHandlers();
        RetryTest::TearDown();
    }
    bool restoreRegistered() const {
        const auto& fns = console->process.exitFunctions;
        return std::find(fns.begin(), fns.end(), &sysRestoreHandlers) != fns.end();
    }
};

TEST_F(Handlers, RestoreWithoutInstallChangesNothing) {
    sysRestoreHandlers();
    EXPECT_EQ(breaks.restoreCalls, 0);
    EXPECT_EQ(files.criticalHandler(), &previousHandler);
    EXPECT_FALSE(restoreRegistered());
}

TEST_F(Handlers, InstallTakesOverAndRestorePutsBack) {
    sysInstallHandlers();
    EXPECT_TRUE(breaks.ignoring);
    EXPECT_EQ(files.criticalHandler(), &sysCriticalError);
    EXPECT_TRUE(restoreRegistered());

    sysInstallHandlers();  // a second installation keeps the first one's saved handlers
    EXPECT_EQ(breaks.ignoreCalls, 1);

    sysRestoreHandlers();
    EXPECT_FALSE(breaks.ignoring);
    EXPECT_EQ(breaks.restoreCalls, 1);
    EXPECT_EQ(files.criticalHandler(), &previousHandler);

    sysRestoreHandlers();  // the exit run after an explicit one finds nothing left to do
    EXPECT_EQ(breaks.restoreCalls, 1);
    EXPECT_EQ(files.criticalHandler(), &previousHandler);
}

TEST_F(Handlers, ReportsAreRecordedAndFailed) {
    EXPECT_EQ(sysCriticalError(2, plat::kCriticalRetryAllowed), plat::CriticalAnswer::Fail);
    EXPECT_EQ(criticalErrorRecord().deviceCode, 2);
    EXPECT_EQ(criticalErrorRecord().action, 2);
    // Two in a row: the second is what stays. Other flag bits do not count as permission.
    EXPECT_EQ(sysCriticalError(12, 0xEF), plat::CriticalAnswer::Fail);
    EXPECT_EQ(criticalErrorRecord().deviceCode, 12);
    EXPECT_EQ(criticalErrorRecord().action, 4);
    // Error 36 is retried and leaves the record alone.
    EXPECT_EQ(sysCriticalError(36, 0), plat::CriticalAnswer::Retry);
    EXPECT_EQ(sysCriticalError(36, plat::kCriticalRetryAllowed), plat::CriticalAnswer::Retry);
    EXPECT_EQ(criticalErrorRecord().deviceCode, 12);
    EXPECT_EQ(criticalErrorRecord().action, 4);
    EXPECT_TRUE(fileErrorState().code == 0 && fileErrorState().action == 0);  // never touched here
}

TEST_F(Handlers, DeviceErrorReachesTheFileLayerAsCode83) {
    sysInstallHandlers();
    FileHandle out = fileCreate("A:\\OUT.DAT", plat::kModeReadWriteDenyAll, 0);
    remember(out);
    ASSERT_GE(out, 0);
    const uint8_t data[16] = {};

    files.addFault(fake::deviceFault(FileOp::Write, 0, true));
    EXPECT_EQ(fileWrite(out, data, sizeof data), -1);  // the plain write fails at once
    EXPECT_EQ(fileErrorState().code, 83);
    EXPECT_EQ(criticalErrorRecord().deviceCode, 0);
    EXPECT_EQ(criticalErrorRecord().action, 2);

    files.addFault(fake::deviceFault(FileOp::Write, 36, false));
    EXPECT_EQ(fileWrite(out, data, sizeof data), 16);  // answered retry: the write is repeated
    EXPECT_EQ(fileErrorState().code, 0);
    EXPECT_EQ(criticalErrorRecord().deviceCode, 0);
    EXPECT_EQ(files.bytes("A:\\OUT.DAT").size(), 16u);
}

}  // namespace
}  // namespace retrytest
