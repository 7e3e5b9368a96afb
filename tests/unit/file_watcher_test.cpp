// What the file layer tells its watcher: failures with the host's reason, recoveries only while
// the watcher holds failures, and the retry policy's windows and give-ups, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_block_fixture.h"
#include "fileio/file_watcher.h"
#include "fileio/retry.h"

namespace retrytest {
namespace {

using fake::FileOp;

constexpr char kLocked[] = "Resource temporarily unavailable";

// Every event as a line; it holds failures until a recovery is told.
class Recorder final : public FileWatcher {
public:
    // True tells the file layer that a failure is now held, so that a later success is reported
    // through recovered().
    bool failed(const char* verb, const char* path, const std::string& reason) override {
        events.push_back(std::string("failed ") + verb + " " + path + ": " + reason);
        return true;
    }
    // False says that nothing is held any more; successes after this one go untold until another
    // failure.
    bool recovered(const char* path) override {
        events.push_back(std::string("recovered ") + path);
        return false;
    }
    void windowShown(const char* line, const char* path) override {
        events.push_back(std::string("window ") + line + ", " + path);
    }
    void windowClosed(WindowAnswer answer) override {
        // Indexed by the enum's value, so the texts must stay in the order of WindowAnswer. The
        // names in gaveUp() depend on GiveUp in the same way.
        const char* names[] = {"key pressed", "given up", "trying again"};
        events.push_back(std::string("closed: ") + names[static_cast<int>(answer)]);
    }
    void gaveUp(GiveUp why) override {
        const char* names[] = {"nobody to ask", "not retried", "input ended", "cancelled"};
        events.push_back(std::string("gave up: ") + names[static_cast<int>(why)]);
    }

    std::vector<std::string> events;
};

// Puts a Recorder between the file layer and the test, on top of the export file that the base
// fixture provides.
class FileWatch : public ExportBlockTest {
protected:
    void SetUp() override {
        ExportBlockTest::SetUp();
        // Set after the base set-up, so nothing that the base does with files gets into the
        // events.
        fileWatch(&recorder);
    }
    void TearDown() override {
        // The file layer holds a pointer to a member of this fixture, so it must be let go before
        // the fixture is destroyed.
        fileWatch(nullptr);
        // This setting outlives the test, and the last case of the retry table leaves it on.
        fileRetrySetNeverAsk(false);
        ExportBlockTest::TearDown();
    }

    Recorder recorder;
};

TEST_F(FileWatch, FailuresWithReasonsAndTheirRecoveries) {
    // The fault lasts for one call: the first open of "A" fails and the second succeeds, which
    // makes the recovery.
    fake::Fault open = fake::failPath(FileOp::Open, "A", fake::kErrAccessDenied);
    open.reason = "Permission denied";
    files.addFault(open);
    files.addFault(fake::failPath(FileOp::Open, "B", fake::kErrAccessDenied));  // no reason: nothing told
    fake::Fault folder = fake::failPath(FileOp::MakeDir, "D", fake::kErrAccessDenied);
    folder.reason = "File exists";  // an answer to the caller, not a failure
    files.addFault(folder);
    // A write cut to 10 bytes returns 10 and not -1, yet with a reason set it is told as a
    // failure.
    fake::Fault full = fake::shortTransfer(FileOp::Write, 10);
    full.reason = "No space left on device";
    files.addFault(full);
    fake::Fault unwatched = fake::failPath(FileOp::Open, "E", fake::kErrAccessDenied);
    unwatched.reason = "Permission denied";
    files.addFault(unwatched);
    files.addFile("A", std::string("a"));
    files.addFile("B", std::string("b"));

    EXPECT_EQ(fileOpen("A", plat::kModeReadDenyNone), -1);
    EXPECT_EQ(fileOpen("B", plat::kModeReadDenyNone), -1);
    EXPECT_EQ(fileMakeDir("D"), -1);
    const FileHandle a = fileOpen("A", plat::kModeReadDenyNone);
    remember(a);
    ASSERT_GE(a, 0);
    EXPECT_EQ(fileRead(handle, buffer, kBlock), kBlock);  // the watcher holds nothing now: not told
    const FileHandle out = fileCreate("OUT", plat::kModeReadWriteDenyAll, 0);
    remember(out);
    EXPECT_EQ(fileWrite(out, buffer, kBlock), 10);
    fileWatch(nullptr);
    EXPECT_EQ(fileOpen("E", plat::kModeReadDenyNone), -1);  // nobody watches: not told

    // The whole list is compared, so it also proves the silences: nothing for "B", "D" or "E", and
    // one recovery for "A" although a read succeeded after it.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "failed open A: Permission denied",
                                   "recovered A",
                                   "failed write OUT: No space left on device",
                               }));
}

TEST_F(FileWatch, WindowsAndGiveUpsOfTheRetryPolicy) {
    const std::string failed = std::string("failed read utimsgs.txt: ") + kLocked;
    const std::string window = "window (33:2) Error Reading File - Lock violation, utimsgs.txt";
    const std::string again = "closed: trying again";
    struct Case {
        const char* what;
        // With 4, the first try and the three quiet retries fail, which gives four "failed"
        // events. The countdown's retry is the fifth read and succeeds.
        int lockedReads;  // fake::kForever: the lock never clears
        bool escape;
        // With no more input to come, each countdown runs out and tries again. After three windows
        // the policy gives up, so seven reads fail in all: 1 + 3 quiet + 3 after windows.
        bool inputEnded;
        // Gives up on the first failure, with neither quiet retries nor a window.
        bool neverAsk;
        std::vector<std::string> events;
    } cases[] = {
        {"three quiet retries, then the countdown's retry gets through",
         4,
         false,
         false,
         false,
         {failed, failed, failed, failed, window, again, "recovered utimsgs.txt"}},
        {"ESC during the countdown",
         fake::kForever,
         true,
         false,
         false,
         {failed, failed, failed, failed, window, "closed: given up", "gave up: cancelled"}},
        {"input at its end",
         fake::kForever,
         false,
         true,
         false,
         {failed, failed, failed, failed, window, again, failed, window, again, failed, window, again, failed,
          "gave up: input ended"}},
        {"nobody to ask", fake::kForever, false, false, true, {failed, "gave up: nobody to ask"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lock that never clears would otherwise carry over from one case into the next.
        files.clearFaults();
        fake::Fault lock = fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, c.lockedReads);
        lock.reason = kLocked;
        files.addFault(lock);
        console->keyboard.keys.clear();
        console->keyboard.inputEnded = c.inputEnded;
        // The key is timed for later, so that it arrives when the quiet retries are over and the
        // countdown is running.
        if (c.escape) console->keyboard.pushKey(fake::kKeyEscape, now() + 75 + 300);
        fileRetrySetNeverAsk(c.neverAsk);
        fileWatch(&recorder);
        recorder.events.clear();
        // A read that got through in an earlier case has moved the position; every case starts
        // from the same block.
        fileSeek(handle, 0, plat::kSeekStart);

        fileReadRetry(handle, buffer, kBlock);

        EXPECT_EQ(recorder.events, c.events);
    }
}

TEST_F(FileWatch, AFailureThatIsNotRetriedIsShownOnceWithoutCountdown) {
    // No reason is set, so no "failed" event is expected although the window still shows the
    // error. The fault never clears, so a retry could not hide behind a success.
    fake::Fault missing = fake::failPath(FileOp::Open, "GONE", fake::kErrFileNotFound, fake::kForever);
    files.addFault(missing);
    console->keyboard.pushKey(fake::kKeyEnter, now() + 100);

    EXPECT_EQ(fileOpenRetry("GONE", plat::kModeReadDenyNone), -1);

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"window (2:3) Error Opening File - File not found, GONE",
                                                         "closed: key pressed", "gave up: not retried"}));
}

}  // namespace
}  // namespace retrytest
