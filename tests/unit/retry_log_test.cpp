// The error window's texts and outcome in the conversion log.
#include <gtest/gtest.h>

#include "export_block_fixture.h"
#include "fileio/retry.h"
#include "run/convlog.h"

namespace retrytest {
namespace {

using fake::FileOp;

// The log is switched on once the base fixture is set up and off again before that fixture is torn
// down, so the setting doesn't carry over into a later test.
class RetryLog : public ExportBlockTest {
protected:
    void SetUp() override {
        ExportBlockTest::SetUp();
        convlogSet("log");
    }
    void TearDown() override {
        convlogSet(nullptr);
        ExportBlockTest::TearDown();
    }
};

TEST_F(RetryLog, WindowTextAndOutcomeLogged) {
    fake::Fault lock = fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, fake::kForever);
    // Two seconds outlast the silent retries, which end after 75 hundredths, but not the
    // ten-second countdown. The first read therefore opens one window, and the retry after it gets
    // through.
    lock.untilTime = now() + 200;
    files.addFault(lock);
    convlogBegin("MSGS", "x");
    ASSERT_EQ(fileReadRetry(handle, buffer, kBlock), kBlock);

    files.addFault(fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, fake::kForever));
    console->keyboard.pushKey(fake::kKeyEscape, now() + 500);
    ASSERT_EQ(fileReadRetry(handle, buffer, kBlock), -1);
    convlogEnd();

    const std::string& text = log.files["log"];
    const std::string window = " error window: (33:2) Error Reading File - Lock violation, utimsgs.txt\n";
    const size_t first = text.find(window);
    ASSERT_NE(first, std::string::npos) << text;
    // Each search starts where the previous text was found, which checks the order as well:
    // window, retry, second window, given up.
    const size_t retried = text.find(" error window: trying again\n", first);
    ASSERT_NE(retried, std::string::npos) << text;
    const size_t second = text.find(window, retried);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.find(" error window: given up\n", second), std::string::npos) << text;
}

}  // namespace
}  // namespace retrytest
