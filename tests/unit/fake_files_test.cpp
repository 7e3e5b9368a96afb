// The in-memory file services that the other unit tests stand on.
#include "platform/fake/fake_files.h"

#include <gtest/gtest.h>

namespace {

using fake::FakeFileServices;
using fake::FileOp;

plat::CriticalAnswer answerFail(uint8_t, uint8_t) { return plat::CriticalAnswer::Fail; }
// The handler is a plain function with nowhere of its own to keep a count, so the count lives at
// namespace scope and the test that uses it sets it back to 0 first.
int retryAnswers = 0;
plat::CriticalAnswer answerRetry(uint8_t, uint8_t) {
    ++retryAnswers;
    return plat::CriticalAnswer::Retry;
}

TEST(FakeFiles, ReadWriteSeekAndSetEnd) {
    FakeFileServices fs;
    fs.addFile("a.dat", std::string("0123456789"));
    int h = fs.open("a.dat", 0x12);
    ASSERT_GE(h, 5);
    char buf[8] = {};
    EXPECT_EQ(fs.read(h, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(fs.write(h, "xy", 2), 2);
    // The seek answers the new position, here the file's length. It is still 10 because the write
    // at position 4 replaced "45" and inserted nothing.
    EXPECT_EQ(fs.seek(h, 0, plat::kSeekEnd), 10);
    EXPECT_EQ(fs.read(h, buf, 4), 0);
    EXPECT_EQ(fs.seek(h, 3, plat::kSeekStart), 3);
    EXPECT_EQ(fs.write(h, "", 0), 0);  // cuts the file here
    EXPECT_EQ(fs.text("a.dat"), "012");
    // A seek beyond the 3 bytes left is allowed. The write at 5 then makes the file 6 bytes long:
    // 3 kept, 2 zeros, 1 written.
    EXPECT_EQ(fs.seek(h, 5, plat::kSeekStart), 5);
    EXPECT_EQ(fs.write(h, "z", 1), 1);  // past the end: the gap is zeros
    EXPECT_EQ(fs.bytes("a.dat"), (std::vector<uint8_t>{'0', '1', '2', 0, 0, 'z'}));
    EXPECT_EQ(fs.close(h), 0);
    // The first close gave the handle up, so a second one fails and leaves the bad-handle error
    // behind.
    EXPECT_EQ(fs.close(h), -1);
    EXPECT_EQ(fs.lastError().code, fake::kErrBadHandle.code);
}

TEST(FakeFiles, OwnErrorsAndAttributes) {
    FakeFileServices fs;
    fs.addDir("dir");
    fs.addFile("ro.txt", std::string("x"), 0x21);
    EXPECT_EQ(fs.open("missing", 0x40), -1);
    EXPECT_EQ(fs.lastError().code, 2);
    EXPECT_EQ(fs.lastError().action, 3);
    EXPECT_EQ(fs.open("nodir/x", 0x40), -1);
    EXPECT_EQ(fs.lastError().code, 3);
    EXPECT_EQ(fs.open("dir", 0x40), -1);
    EXPECT_EQ(fs.lastError().code, 5);
    // The file's read-only attribute refuses a read/write open, while the read-only open (0x40)
    // below gets through.
    EXPECT_EQ(fs.open("ro.txt", 0x12), -1);
    EXPECT_EQ(fs.lastError().code, 5);
    EXPECT_GE(fs.open("ro.txt", 0x40), 0);
    EXPECT_EQ(fs.probe("dir") & 0x10, 0x10);
    EXPECT_EQ(fs.probe("ro.txt"), 0x21);
    EXPECT_EQ(fs.probe("missing"), -1);
    // The four failed opens took no handle: the one good open holds 5, so this gets 6.
    EXPECT_EQ(fs.create("dir/new.dat", 0), 6);  // lowest free handle after the one above
    EXPECT_EQ(fs.created(), std::vector<std::string>{"dir/new.dat"});
    EXPECT_EQ(fs.removeDir("dir"), -1);           // not empty
    EXPECT_EQ(fs.removeFile("dir/new.dat"), -1);  // still open
    EXPECT_EQ(fs.lastError().code, 32);
}

TEST(FakeFiles, SharingModes) {
    FakeFileServices fs;
    fs.addFile("f", std::string("data"));
    // The hold denies all sharing, so even an open that denies nothing to others fails until the
    // hold is released.
    int hold = fs.holdOpen("f", 0x12);
    EXPECT_EQ(fs.open("f", 0x40), -1);
    EXPECT_EQ(fs.lastError().code, 32);
    fs.release(hold);
    int reader = fs.open("f", 0x40);
    EXPECT_GE(reader, 0);
    EXPECT_GE(fs.open("f", 0x40), 0);   // deny none beside deny none
    EXPECT_EQ(fs.open("f", 0x12), -1);  // deny all cannot join an open file
    fs.close(reader);
}

TEST(FakeFiles, DupSharesThePosition) {
    FakeFileServices fs;
    fs.setFirstHandle(300);
    fs.addFile("f", std::string("abcdef"));
    int h = fs.open("f", 0x40);
    EXPECT_EQ(h, 300);
    int d = fs.dup(h);
    EXPECT_EQ(d, 301);
    char c = 0;
    fs.read(h, &c, 1);
    fs.read(d, &c, 1);
    // The read through h took 'a' and moved the shared position. With a position of its own, d
    // would have read 'a' again.
    EXPECT_EQ(c, 'b');
    fs.close(h);
    EXPECT_TRUE(fs.isOpen(d));
    EXPECT_EQ(fs.pathOf(d), "f");
}

TEST(FakeFiles, FaultsByCountPathAndShortTransfer) {
    FakeFileServices fs;
    fs.addFile("a", std::string("aaaa"));
    fs.addFile("b", std::string("bbbb"));
    // Only the second open fails; the third gets through with the fault still installed.
    fs.addFault(fake::failNth(FileOp::Open, 2, fake::kErrLockViolation));
    EXPECT_GE(fs.open("a", 0x40), 0);
    EXPECT_EQ(fs.open("a", 0x40), -1);
    EXPECT_EQ(fs.lastError().code, 33);
    EXPECT_GE(fs.open("a", 0x40), 0);

    fs.clearFaults();
    // The last argument is how many calls fail: two reads of "b", then the third works. Reads of
    // "a" neither fail nor use the fault up.
    fs.addFault(fake::failPath(FileOp::Read, "b", fake::kErrLockViolation, 2));
    int ha = fs.open("a", 0x40);
    int hb = fs.open("b", 0x40);
    char buf[4];
    EXPECT_EQ(fs.read(ha, buf, 4), 4);
    EXPECT_EQ(fs.read(hb, buf, 4), -1);
    EXPECT_EQ(fs.read(hb, buf, 4), -1);
    EXPECT_EQ(fs.read(hb, buf, 4), 4);

    int hw = fs.create("w", 0);
    fs.addFault(fake::shortTransfer(FileOp::Write, 100));
    std::vector<uint8_t> block(128, 7);
    EXPECT_EQ(fs.write(hw, block.data(), 128), 100);
    EXPECT_EQ(fs.write(hw, block.data(), 128), 128);
    // The short write moved the position by the 100 bytes it stored, so the full one follows on
    // from there: 100 + 128 = 228.
    EXPECT_EQ(fs.bytes("w").size(), 228u);
    EXPECT_EQ(fs.callCount(FileOp::Write), 2);
    EXPECT_EQ(fs.calls().back().count, 128u);

    // Capacity is counted over all files together: 4 + 4 + 228 bytes are in use, which leaves room
    // for 10 of the next 128.
    fs.setCapacity(fs.bytes("a").size() + fs.bytes("b").size() + 228 + 10);
    EXPECT_EQ(fs.write(hw, block.data(), 128), 10);  // the disk is full after 10 more
}

TEST(FakeFiles, DeviceFaultGoesThroughTheCriticalHandler) {
    FakeFileServices fs;
    fs.addFile("f", std::string("abcd"));
    int h = fs.open("f", 0x40);
    char buf[4];
    fs.addFault(fake::deviceFault(FileOp::Read, 2, true));
    EXPECT_EQ(fs.read(h, buf, 4), -1);  // no handler installed: failed
    EXPECT_EQ(fs.lastError().code, 83);

    EXPECT_EQ(fs.setCriticalErrorHandler(answerFail), nullptr);
    // Each read that failed used its fault up, so a new one is added for every round.
    fs.addFault(fake::deviceFault(FileOp::Read, 2, true));
    EXPECT_EQ(fs.read(h, buf, 4), -1);
    EXPECT_EQ(fs.lastError().code, 83);

    EXPECT_EQ(fs.setCriticalErrorHandler(answerRetry), answerFail);
    fs.addFault(fake::deviceFault(FileOp::Read, 2, true, 3));
    retryAnswers = 0;
    EXPECT_EQ(fs.read(h, buf, 4), 4);  // repeated until the device recovers
    // Three faulty attempts bring three questions and the fourth attempt reads the data, all
    // within one read call. A fault left over from the earlier rounds would raise this count.
    EXPECT_EQ(retryAnswers, 3);
}

}  // namespace
