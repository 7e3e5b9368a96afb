// The Corvane message base file: creation, appending, the header block written back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "msgs/base.h"
#include "msgs/number.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"

namespace {

// Checks a message base from creation to closing, and then the functions that read numbers out of
// text. The base tests fill the message and text buffers, append or close, and compare the bytes
// that reached the in-memory file, not only what the object holds. The file they expect is one
// 128-byte header block followed by messages of whole blocks. Several tests keep the base in an
// inner scope, so that its destructor has run before file contents and open handles are checked.
// The number tests use no fixture and pass plain strings.
class MessageBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Services s;
        s.files = &files;
        plat::install(s);
    }
    // The installed services hold a pointer to this fixture's files, so they are replaced before
    // that member is destroyed.
    void TearDown() override { plat::install(plat::Services{}); }

    std::string contents(const std::string& path) {
        const std::vector<uint8_t> b = files.bytes(path);
        return std::string(b.begin(), b.end());
    }
    // Fills both buffers with one mark, so that a message is recognisable in the file. The block
    // count is set last because the fill would overwrite it; appendMessage takes the size to write
    // from that byte.
    static void fillMessage(MessageBase& base, uint8_t blocks, char mark) {
        std::memset(base.message(), mark, kBlockSize);
        std::memset(base.text(), mark, kTextAreaSize);
        base.message()[msg::kBlockCount.offset] = blocks;
    }

    fake::FakeFileServices files;
};

// Block 0 as creation leaves it: 16 zero bytes, which include the message count at offset 8, then
// 112 spaces to make 128.
const std::string kEmptyHeader = std::string(16, '\0') + std::string(112, ' ');

TEST_F(MessageBaseTest, NewBaseIsOneHeaderBlock) {
    {
        MessageBase base("new.msg");
        ASSERT_GE(base.handle, 0);
        // The mask drops the top bit of the mode, so the check holds whether or not that bit is
        // set.
        EXPECT_EQ(files.modeOf(base.handle) & 0x7F, plat::kModeReadWriteDenyAll);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(base.baseHeader), kBlockSize), kEmptyHeader);
    }
    EXPECT_EQ(contents("new.msg"), kEmptyHeader);
    EXPECT_EQ(files.openHandleCount(), 0);
}

TEST_F(MessageBaseTest, MessagesFollowEachOtherAndTheHeaderIsWrittenBack) {
    {
        MessageBase base("b.msg");
        fillMessage(base, 2, 'a');
        ASSERT_EQ(base.appendMessage(), 0);
        fileSeek(base.handle, 5, plat::kSeekStart);  // wherever the file stands, the next message goes at the end
        fillMessage(base, 3, 'b');
        ASSERT_EQ(base.appendMessage(), 0);
        toMbfSingle(base.baseHeader + msg::kMessageCount.offset, 2);
        const MessageBase::Closed closed = base.close();
        EXPECT_TRUE(closed.headerWritten);
        EXPECT_TRUE(closed.onDisk);
        EXPECT_EQ(base.handle, -1);
    }
    const std::string file = contents("b.msg");
    // One header block, a message of 2 and a message of 3 make 6 blocks. The first message starts
    // at byte 128, the second at 128 + 2 * 128 = 384.
    ASSERT_EQ(file.size(), 128u * 6);
    uint8_t two[4];
    toMbfSingle(two, 2);
    EXPECT_EQ(file.substr(8, 4), std::string(reinterpret_cast<char*>(two), 4));
    // Nine bytes stay clear of the block count byte, which no longer holds the mark.
    EXPECT_EQ(file.substr(128, 9), std::string(9, 'a'));
    EXPECT_EQ(file[128 + msg::kBlockCount.offset], '\x02');
    // Skips the second message's first block; the two blocks after it come from the text buffer.
    EXPECT_EQ(file.substr(384 + 128, 256), std::string(256, 'b'));
    EXPECT_EQ(file[384 + msg::kBlockCount.offset], '\x03');
}

TEST_F(MessageBaseTest, LargestMessageIs255Blocks) {
    {
        MessageBase base("big.msg");
        // 255 is the highest count the one-byte field can hold. With the header block the file
        // comes to 256 blocks, or 32768 bytes.
        fillMessage(base, 255, 'z');
        ASSERT_EQ(base.appendMessage(), 0);
    }
    EXPECT_EQ(contents("big.msg").size(), 128u * 256);
}

// Whatever stands at the path, it is never opened, read or written: the base is not made.
TEST_F(MessageBaseTest, AnythingAtThePathIsNeverOpened) {
    const std::string old = std::string(128, 'H') + std::string(256, 'm');
    files.addFile("old.msg", old);
    files.addDir("dir.msg");
    for (const char* path : {"old.msg", "dir.msg"}) {
        SCOPED_TRACE(path);
        {
            MessageBase base(path);
            EXPECT_EQ(base.handle, -1);
            EXPECT_TRUE(base.existed);
        }
        // The counters run on over both paths, so zero here also covers the destructor of the base
        // that was not made.
        EXPECT_EQ(files.callCount(fake::FileOp::Open), 0);
        EXPECT_EQ(files.callCount(fake::FileOp::Write), 0);
        EXPECT_EQ(files.callCount(fake::FileOp::Read), 0);
    }
    EXPECT_EQ(contents("old.msg"), old);
    EXPECT_EQ(files.probe("dir.msg"), plat::kAttrDirectory);
    MessageBase missing("missing/dir/x.msg");
    EXPECT_FALSE(missing.existed) << "a path that cannot be made is not one that exists";
}

TEST_F(MessageBaseTest, FailuresAreResults) {
    {
        MessageBase base("missing/dir/x.msg");  // the parent is not there
        EXPECT_EQ(base.handle, -1);
    }
    // Neither the constructor nor the destructor of a base without a handle writes anything.
    EXPECT_EQ(files.callCount(fake::FileOp::Write), 0);

    // Room for the 128-byte header and 200 bytes of a 256-byte message: creation succeeds and the
    // append is cut short.
    files.setCapacity(128 + 200);
    MessageBase base("short.msg");
    fillMessage(base, 2, 'a');
    EXPECT_EQ(base.appendMessage(), -1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortWrite);
}

// The closing step writes the header block back and puts the base on disk, and says whether
// each went; the file is closed either way, and a header that cannot be written at its place
// is written nowhere else.
TEST_F(MessageBaseTest, ClosingTellsWhetherTheHeaderBlockWasWrittenAndFlushed) {
    // The header expected once the count has been changed: the four bytes at offset 8 become 'C',
    // the rest stays as created.
    const std::string counted =
        std::string(8, '\0') + std::string(4, 'C') + std::string(4, '\0') + std::string(112, ' ');
    struct Case {
        const char* what;
        std::vector<fake::Fault> faults;
        bool headerWritten;
        bool onDisk;
        std::string header;  // block 0 afterwards
    };
    // In the short write, the 100 bytes that go through already cover the changed count at 8 to
    // 11, and the remaining 28 are spaces in both headers. The block therefore looks complete, and
    // only headerWritten tells that it was not.
    const Case cases[] = {
        {"written", {}, true, true, counted},
        {"write fails",
         {fake::failPath(fake::FileOp::Write, "h.msg", fake::kErrAccessDenied)},
         false,
         true,
         kEmptyHeader},
        {"write short",
         {fake::shortTransfer(fake::FileOp::Write, 100)},
         false,
         true,
         counted.substr(0, 100) + kEmptyHeader.substr(100)},
        {"seek fails",
         {fake::failPath(fake::FileOp::Seek, "h.msg", fake::kErrAccessDenied)},
         false,
         true,
         kEmptyHeader},
        {"flush fails", {fake::failPath(fake::FileOp::Flush, "h.msg", fake::kErrAccessDenied)}, true, false, counted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.clearFaults();
        // A base is not made over an existing file, so the one left by the previous case has to go
        // first.
        files.removeFile("h.msg");
        MessageBase base("h.msg");
        ASSERT_GE(base.handle, 0);
        fillMessage(base, 2, 'm');
        ASSERT_EQ(base.appendMessage(), 0);
        std::memset(base.baseHeader + msg::kMessageCount.offset, 'C', 4);
        ASSERT_EQ(files.interruptGuards().size(), 1u) << "a new base is removed by an interruption from its creation";
        // Faults are added only after creation and append, so that they strike the calls made by
        // close and not the set-up.
        for (const fake::Fault& f : c.faults) files.addFault(f);
        const int flushesBefore = files.callCount(fake::FileOp::Flush);
        const MessageBase::Closed closed = base.close();
        EXPECT_EQ(closed.headerWritten, c.headerWritten);
        EXPECT_EQ(closed.onDisk, c.onDisk);
        // The flush is tried once in every case, even after the header write or seek failed, since
        // the message still has to reach the disk.
        EXPECT_EQ(files.callCount(fake::FileOp::Flush), flushesBefore + 1);
        EXPECT_EQ(base.handle, -1);
        EXPECT_EQ(files.openHandleCount(), 0);
        EXPECT_TRUE(files.interruptGuards().empty()) << "a closed base is left by an interruption";
        const MessageBase::Closed again = base.close();
        EXPECT_TRUE(again.headerWritten && again.onDisk) << "a closed base has nothing left to write";
        const std::string file = contents("h.msg");
        // Header block plus a two-block message. After a failed seek the file stands at its end,
        // so a header written anyway would make it longer.
        ASSERT_EQ(file.size(), 128u * 3) << "nothing written past the message";
        EXPECT_EQ(file.substr(0, 128), c.header);
        EXPECT_EQ(file.substr(128, 9), std::string(9, 'm'));
    }
}

// Only the closing step writes the header block: a base that is merely destroyed is released as
// it stands on the disk.
TEST_F(MessageBaseTest, DestroyedWithoutClosingLeavesBlockZeroAsItStands) {
    {
        MessageBase base("d.msg");
        // Changes the header in memory only; none of these marks may turn up in the file.
        std::memset(base.baseHeader, 'X', kBlockSize);
    }
    EXPECT_EQ(contents("d.msg"), kEmptyHeader);
    EXPECT_EQ(files.openHandleCount(), 0);
}

TEST(NumberText, ReadLikeAtol) {
    struct Case {
        const char* text;
        int32_t value;
        bool number;  // a digit comes: the text holds a number
    };
    // Values beyond 32 bits wrap: 4294967297 is 2^32 + 1 and gives 1, and 3000000000 - 2^32 gives
    // -1294967296. Leading blanks and one sign are accepted, but a blank after the sign or a
    // letter in front ends the reading before a digit, giving 0 and no number.
    const std::vector<Case> cases = {
        {"0", 0, true},
        {"42", 42, true},
        {"  -17x", -17, true},
        {"\t+5", 5, true},
        {"", 0, false},
        {"abc", 0, false},
        {"- 5", 0, false},
        {"Conf3", 0, false},
        {"2147483647", 2147483647, true},
        {"-2147483648", INT32_MIN, true},
        {"4294967297", 1, true},
        {"123456789", 123456789, true},
        {"3000000000", -1294967296, true},
        {"12x", 12, true},
        {"007", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToLong(c.text), c.value);
        EXPECT_EQ(lineToLong(c.text, std::strlen(c.text)), c.value);
        EXPECT_EQ(textHoldsNumber(c.text), c.number);
    }
}

// A counted line is read as far as its length, whatever follows it.
TEST(NumberText, CountedLineStopsAtItsLength) {
    struct Case {
        const char* chars;
        size_t length;
        int32_t value;
    };
    // The characters past the length would change the result if they were read: "4711" with length
    // 2 is 47, and " 9" with length 1 is only a blank, so 0.
    const std::vector<Case> cases = {
        {"4711", 2, 47},  {"  ", 1, 0}, {" 9", 1, 0}, {"-", 1, 0}, {"-8", 2, -8}, {"1234567890", 9, 123456789},
        {"9\r\n5", 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        EXPECT_EQ(lineToLong(c.chars, c.length), c.value);
        EXPECT_EQ(countedToLong(c.chars, c.length), c.value);
    }
}

TEST(NumberText, SixteenBitRange) {
    struct Case {
        const char* text;
        bool fits;
        int16_t value;
    };
    // 4294967296 would wrap to 0 in 32 bits and seem to fit, yet it must be refused. Text without
    // a leading number fits as 0.
    for (const Case& c :
         {Case{"32767", true, 32767}, Case{"-32768", true, -32768}, Case{"32768", false, 0}, Case{"70000", false, 0},
          Case{"-32769", false, 0}, Case{"4294967296", false, 0}, Case{"x1", true, 0}, Case{" 12abc", true, 12}}) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so that "x1" passes only if 0 is really stored.
        int16_t value = -1;
        EXPECT_EQ(textToShort(c.text, &value), c.fits);
        if (c.fits) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
