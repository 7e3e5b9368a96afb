// The retry policy: silent retries, the countdown window, giving up, and what reaches the caller.
#include <gtest/gtest.h>

#include "fileio/handlers.h"
#include "fileio/retry.h"
#include "retry_fixture.h"
#include "run/outcome.h"
#include "run/switch_run.h"

namespace retrytest {
namespace {

using fake::FileOp;

constexpr char kExport[] = "utimsgs.txt";
// Also the length of the test file, so one full read takes it whole and leaves the position at its
// end.
constexpr uint16_t kBlock = 128;
// A quarter second in delay passes. Three such waits, 75 hundredths in all, pass before the first
// window opens, which is why the tests place their keys relative to kStartTime + 75.
constexpr uint32_t kSilentWaitPasses = 25 * kPassesPerHundredth;
constexpr char kCountdownPrompt[] = "Automatic retry in 10 seconds.  Press ESC to cancel.";
constexpr char kKeyPrompt[] = "press any key to continue";

// Gives each test a one-block file opened through the file layer. That route matters: a handle the
// layer has no name for gets no retries, as UnknownHandleIsNeverRetried shows.
class RetryPolicy : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        files.addFile(kExport, std::string(kBlock, 'm'));
        handle = openThroughLayer(kExport, plat::kModeReadDenyNone);
        ASSERT_GE(handle, 0);
        paintScreen();
    }

    // Idle calls and key reads during a call: every pass that found no key gave up the processor.
    struct Polls {
        uint32_t polls, yields, reads;
    };
    Polls polls() const { return {console->keyboard.polls, console->multitasker.yields, console->keyboard.reads}; }
    // Compares against an earlier snapshot because the counters keep running. Each poll must be
    // matched by one yield or one key read, so a wait loop that spun without giving up the
    // processor would break the sum.
    void expectIdleOnEveryPass(const Polls& start) const {
        const Polls end = polls();
        EXPECT_GT(end.yields, start.yields);
        EXPECT_EQ(end.polls - start.polls, (end.yields - start.yields) + (end.reads - start.reads));
    }

    // Only the start of a tone counts; counting the switch-off events too would report one beep as
    // two.
    int beeps() const {
        int n = 0;
        for (const fake::ToneEvent& e : console->speaker.events)
            if (e.on && e.frequency == 300) ++n;
        return n;
    }

    FileHandle handle = -1;
    uint8_t buffer[kBlock] = {};
};

// Reads 1 to 3 fail and are each followed by a 25-hundredth wait; read 4 fails at 75 and opens the
// window. The lock ends at 200, well inside the countdown, so read 5 at its end succeeds.
TEST_F(RetryPolicy, LockThatClearsIsRetriedSilentlyThenThroughTheCountdown) {
    fake::Fault lock = fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, fake::kForever);
    lock.untilTime = now() + 200;  // the other program lets go after two seconds
    files.addFault(lock);
    const Polls start = polls();

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), kBlock);

    // Three failures answered by quarter-second waits, the fourth by the window, then success.
    EXPECT_EQ(files.callCount(FileOp::Read), 5);
    ASSERT_TRUE(seen.any);
    EXPECT_EQ(seen.firstAt - kStartTime, 75u + kHundredthsPerIdle);  // the three silent waits came first
    // Exact equality shows that the countdown adds no delay passes of its own: it waits by polling
    // the keyboard, which is how ESC can interrupt it.
    EXPECT_EQ(console->clock.delayPasses, 3 * kSilentWaitPasses);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(windowLines(),
              (std::vector<std::string>{"(33:2) Error Reading File - Lock violation", kExport, kCountdownPrompt}));
    // The prompt is 52 characters long and centred on column 39, so it starts at 39 - 26 = 13.
    EXPECT_EQ(textIn(seen.first, 13, 20, 52), kCountdownPrompt);
    // The retry came between nine and ten seconds after the prompt appeared.
    const uint32_t waited = now() - (kStartTime + 75);
    EXPECT_GE(waited, 900u);
    EXPECT_LE(waited, 1000u + kHundredthsPerIdle);
    // Eleven values, since both 10 and 0 are shown. Single digits are padded to two places, so the
    // 1 of "10" doesn't stay on the screen.
    EXPECT_EQ(seen.countdown,
              (std::vector<std::string>{"10", " 9", " 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1", " 0"}));
    EXPECT_EQ(fileErrorState().code, 0);
    expectIdleOnEveryPass(start);
    expectRestored();
}

TEST_F(RetryPolicy, EscapeDuringTheCountdownGivesUpAtOnce) {
    files.addFault(fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, fake::kForever));
    const uint32_t escAt = kStartTime + 75 + 300;  // three seconds into the countdown
    console->keyboard.pushKey(fake::kKeyEscape, escAt);

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), -1);

    // The first read and its three silent retries. A fifth read would mean that ESC had let the
    // countdown's retry go ahead.
    EXPECT_EQ(files.callCount(FileOp::Read), 4);
    EXPECT_LE(now(), escAt + kHundredthsPerIdle);
    EXPECT_FALSE(console->keyboard.starved);
    EXPECT_EQ(fileErrorState().code, 33);
    expectRestored();
}

TEST_F(RetryPolicy, OtherKeysDoNotShortenTheCountdown) {
    // Four failures use up the silent retries and open one window; the read after its countdown is
    // the first that can succeed.
    files.addFault(fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, 4));
    const uint32_t windowAt = kStartTime + 75;
    // The keys arrive 1.5, 3 and 4.5 seconds into the countdown, so a key that ended it early
    // would leave less than the 900 hundredths checked below.
    console->keyboard.pushKey(fake::keyOf(0x1E, 'a'), windowAt + 150);
    console->keyboard.pushKey(fake::kKeyEnter, windowAt + 300);
    console->keyboard.pushKey(fake::kKeyF1, windowAt + 450);

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), kBlock);

    EXPECT_EQ(console->keyboard.taken.size(), 3u);  // all taken and dropped
    EXPECT_GE(now() - windowAt, 900u);
    EXPECT_EQ(seen.countdown.back(), " 0");
    EXPECT_EQ(seen.countdown.size(), 11u);
    expectRestored();
}

TEST_F(RetryPolicy, LongLockShowsTheCountdownAgainForEveryFailure) {
    // Reads 1 to 3 fail silently, reads 4 to 6 each open a window, and read 7 succeeds. The silent
    // retries are not granted again after a countdown.
    files.addFault(fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, 6));

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), kBlock);

    EXPECT_EQ(files.callCount(FileOp::Read), 7);
    EXPECT_EQ(console->clock.delayPasses, 3 * kSilentWaitPasses);  // silent only at the start
    // Each window sends three lines to the plain stream: the error, the path and the prompt.
    EXPECT_EQ(windowLines().size(), 3u * 3u);
    expectRestored();
}

// Input that has ended can never cancel a countdown: after three automatic retries the policy
// gives up as an ESC would (no fourth window), and the switch has failed. An ESC still next in
// that input cancels as ever, and input that may still come keeps the countdown going.
TEST_F(RetryPolicy, EndedInputGivesUpAfterThreeAutomaticRetries) {
    // Reads and windows follow from the rule. With ended input, reads 4, 5 and 6 open windows and
    // a failing read 7 gives up without one: 7 reads, 3 windows. With input that may still come,
    // nine failures give 9 - 3 = 6 windows and a tenth read that succeeds.
    struct Case {
        const char* what;
        bool ended;
        bool escapeNext;
        int failingReads;  // fake::kForever: the lock never clears
        int16_t result;
        int reads;
        size_t windows;
    } cases[] = {
        {"ended input", true, false, fake::kForever, -1, 7, 3},
        {"ended input with an ESC next", true, true, fake::kForever, -1, 4, 1},
        {"ended input, the lock clears at the third retry", true, false, 6, kBlock, 7, 3},
        {"input that may still come", false, false, 9, kBlock, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture. A lock that lasts forever would otherwise go on failing the
        // reads of the next case.
        files.clearFaults();
        files.addFault(fake::failPath(FileOp::Read, kExport, fake::kErrLockViolation, c.failingReads));
        const int readsBefore = files.callCount(FileOp::Read);
        console->stream.windowLines.clear();
        console->keyboard.keys.clear();
        console->keyboard.inputEnded = c.ended;
        if (c.escapeNext) console->keyboard.pushKey(fake::kKeyEscape);
        // Starts a new run so that a failure recorded by the previous case doesn't show up in
        // outcomeHasFailed below.
        runBegin();
        // A successful case leaves the position at the end of the one-block file, where the next
        // read would return 0 instead of kBlock.
        fileSeek(handle, 0, plat::kSeekStart);

        EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), c.result);

        EXPECT_EQ(files.callCount(FileOp::Read) - readsBefore, c.reads);
        EXPECT_EQ(windowLines().size(), 3 * c.windows);
        EXPECT_EQ(outcomeHasFailed(), c.result == -1);
        EXPECT_FALSE(console->keyboard.starved);
        expectRestored();
    }
}

// A device fault goes through the critical error handler, which must be installed first. The code
// shown is the device code plus 19: 2 becomes 21 here, and 0 becomes 19 in the write-protect test.
// With four failures, the fifth read succeeds after one countdown.
TEST_F(RetryPolicy, DeviceErrorWithRetryAllowedIsRetriedUnderItsOwnName) {
    files.setCriticalErrorHandler(sysCriticalError);
    files.addFault(fake::deviceFault(FileOp::Read, 2, true, 4));

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), kBlock);

    EXPECT_EQ(files.callCount(FileOp::Read), 5);
    ASSERT_FALSE(windowLines().empty());
    EXPECT_EQ(windowLines()[0], "(21:2) Error Reading File - Drive not ready");
    EXPECT_EQ(criticalErrorRecord().deviceCode, 2);
    EXPECT_EQ(criticalErrorRecord().action, 2);
    expectRestored();
}

// The same fault with retry not allowed gets action 4 instead of 2. That skips both the silent
// waits and the countdown: one read, one beep, and a window that waits for a key.
TEST_F(RetryPolicy, DeviceErrorWithoutRetryIsShownOnceAndGivenUp) {
    files.setCriticalErrorHandler(sysCriticalError);
    files.addFault(fake::deviceFault(FileOp::Read, 2, false, fake::kForever));
    console->keyboard.pushKey(fake::keyOf(0x39, ' '), kStartTime + 50);

    EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), -1);

    EXPECT_EQ(files.callCount(FileOp::Read), 1);
    EXPECT_EQ(windowLines(),
              (std::vector<std::string>{"(21:4) Error Reading File - Drive not ready", kExport, kKeyPrompt}));
    EXPECT_EQ(fileErrorState().code, 21);
    EXPECT_EQ(fileErrorState().action, 4);
    EXPECT_EQ(beeps(), 1);
    expectRestored();
}

TEST_F(RetryPolicy, WriteProtectedMediumCountsDownUntilEscape) {
    files.setCriticalErrorHandler(sysCriticalError);
    FileHandle out = fileCreate("OUT.DAT", plat::kModeReadWriteDenyAll, 0);
    remember(out);
    ASSERT_GE(out, 0);
    files.addFault(fake::deviceFault(FileOp::Write, 0, true, fake::kForever));
    // Five seconds into the countdown, which itself starts after the three silent waits. By then
    // the write has been tried four times.
    console->keyboard.pushKey(fake::kKeyEscape, kStartTime + 75 + 500);

    EXPECT_EQ(fileWriteRetry(out, buffer, kBlock), -1);

    EXPECT_EQ(files.callCount(FileOp::Write), 4);
    ASSERT_EQ(windowLines().size(), 3u);
    EXPECT_EQ(windowLines()[0], "(19:2) Error Writing File - Write protect fault");
    EXPECT_EQ(windowLines()[1], "OUT.DAT");
    // None of the four attempts may leave data behind in the file that was created.
    EXPECT_TRUE(files.bytes("OUT.DAT").empty());
    expectRestored();
}

TEST_F(RetryPolicy, ShortWriteShowsTheWindowOnceAndFails) {
    FileHandle out = fileCreate("OUT.DAT", plat::kModeReadWriteDenyAll, 0);
    remember(out);
    ASSERT_GE(out, 0);
    // Only 100 of the 128 bytes are accepted and no error is raised by the write itself; the layer
    // turns the shortfall into code 39 with action 3, and the caller gets -1 rather than 100.
    files.addFault(fake::shortTransfer(FileOp::Write, 100));
    console->keyboard.pushKey(fake::kKeyEnter, kStartTime + 50);

    EXPECT_EQ(fileWriteRetry(out, buffer, kBlock), -1);

    EXPECT_EQ(files.callCount(FileOp::Write), 1);  // the rest is not written twice
    EXPECT_EQ(files.bytes("OUT.DAT").size(), 100u);
    EXPECT_EQ(windowLines(), (std::vector<std::string>{"(39:3) Error Writing File - Possible disk full condition",
                                                       "OUT.DAT", kKeyPrompt}));
    EXPECT_EQ(textIn(seen.first, 27, 20, 25), kKeyPrompt);
    EXPECT_EQ(beeps(), 1);
    expectRestored();
}

// Reaching the end of the file is a result, not a fault: the caller gets the bytes there were, 100
// and then 0. Code 40 is still recorded both times, so a caller can tell a short read from a full
// one.
TEST_F(RetryPolicy, ShortReadAtTheEndIsNeverRetried) {
    files.addFile("short.txt", std::string(100, 's'));
    FileHandle h = openThroughLayer("short.txt", plat::kModeReadDenyNone);

    EXPECT_EQ(fileReadRetry(h, buffer, kBlock), 100);
    EXPECT_EQ(fileErrorState().code, 40);
    EXPECT_EQ(fileReadRetry(h, buffer, kBlock), 0);
    EXPECT_EQ(fileErrorState().code, 40);

    EXPECT_EQ(files.callCount(FileOp::Read), 2);
    EXPECT_TRUE(windowLines().empty());
    EXPECT_FALSE(seen.any);
    expectRestored();
}

TEST_F(RetryPolicy, MissingFileOpensTheWindowAtOnceAndGivesUpAfterAKey) {
    // The folder exists and only the file in it is missing, which goes with the expected code 2,
    // file not found.
    files.addDir("C:\\WC30");
    const Polls start = polls();
    console->keyboard.pushKey(fake::keyOf(0x10, 'q'), kStartTime + 100);

    EXPECT_EQ(fileOpenRetry("C:\\WC30\\NOFILE.TXT", plat::kModeReadDenyNone), -1);

    EXPECT_EQ(files.callCount(FileOp::Open), 2);  // the fixture's open, then this one alone
    EXPECT_EQ(fileErrorState().code, 2);
    EXPECT_EQ(fileErrorState().action, 3);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(console->clock.delayPasses, 20 * kPassesPerHundredth);  // the beep, no silent waits
    ASSERT_TRUE(seen.any);
    const std::string line = "(2:3) Error Opening File - File not found";
    // Centring uses integer division: the line has 41 characters, so it starts at 39 - 20 = 19.
    // The 18-character path below starts at 39 - 9 = 30.
    EXPECT_EQ(textIn(seen.first, 39 - static_cast<int>(line.size()) / 2, 16, static_cast<int>(line.size())), line);
    EXPECT_EQ(attrIn(seen.first, 39, 16), kColorPalette[PalError]);
    EXPECT_EQ(textIn(seen.first, 39 - 9, 18, 18), "C:\\WC30\\NOFILE.TXT");
    EXPECT_EQ(attrIn(seen.first, 39, 18), kColorPalette[PalDetail]);
    EXPECT_EQ(textIn(seen.first, 27, 20, 25), kKeyPrompt);
    EXPECT_EQ(attrIn(seen.first, 27, 20), kColorPalette[PalPrompt]);
    EXPECT_EQ(windowLines(), (std::vector<std::string>{line, "C:\\WC30\\NOFILE.TXT", kKeyPrompt}));
    // The clock and the lock line were kept current while it waited.
    EXPECT_EQ(textIn(seen.first, 3, 24, 10), " 10:20:30 ");
    EXPECT_EQ(textIn(seen.first, 16, 24, 10), " 12-22-26 ");
    expectIdleOnEveryPass(start);
    expectRestored();
}

TEST_F(RetryPolicy, CreateAndAppendRetryLikeOpen) {
    // Two failures need two silent retries, so the third create succeeds.
    files.addFault(fake::failWith(FileOp::Create, fake::kErrSharingViolation, 2));
    FileHandle created = fileCreateRetry("NEW.DAT", plat::kModeReadWriteDenyAll, 0);
    remember(created);
    EXPECT_GE(created, 0);
    EXPECT_EQ(files.callCount(FileOp::Create), 3);

    // A missing file is created by the append open; here that create is held up once.
    files.addFault(fake::failPath(FileOp::Create, "LOG.TXT", fake::kErrSharingViolation, 1));
    FileHandle appended = fileOpenAppendRetry("LOG.TXT", plat::kModeReadWriteDenyAll);
    remember(appended);
    EXPECT_GE(appended, 0);
    EXPECT_TRUE(files.exists("LOG.TXT"));
    // The counter runs on from the three creates above: one create for LOG.TXT that fails and one
    // that succeeds make five.
    EXPECT_EQ(files.callCount(FileOp::Create), 5);
    EXPECT_TRUE(windowLines().empty());  // both cleared within the silent retries
    expectRestored();
}

TEST_F(RetryPolicy, UnknownHandleIsNeverRetried) {
    // Opened behind the layer's back: not in the name table, so even a lock is not waited out.
    const int stray = files.open(kExport, plat::kModeReadDenyNone);
    ASSERT_GE(stray, 0);
    // This fault isn't tied to a path, so it hits the stray handle as well. It is the same lock
    // error that other tests see retried, which leaves the unknown handle as the only reason for
    // giving up.
    files.addFault(fake::failWith(FileOp::Read, fake::kErrLockViolation, fake::kForever));
    console->keyboard.pushKey(fake::kKeyEnter, kStartTime + 50);

    EXPECT_EQ(fileReadRetry(static_cast<FileHandle>(stray), buffer, kBlock), -1);

    EXPECT_EQ(files.callCount(FileOp::Read), 1);
    EXPECT_EQ(fileErrorState().action, plat::kActionUnknownHandle);
    // The layer has no name for this handle, so the path line is empty but still present. The 8 in
    // the first line is the unknown-handle action.
    EXPECT_EQ(windowLines(), (std::vector<std::string>{"(33:8) Error Reading File - Lock violation", "", kKeyPrompt}));
    // Closed directly at the file services, the way it was opened.
    files.close(stray);
    expectRestored();
}

}  // namespace
}  // namespace retrytest
