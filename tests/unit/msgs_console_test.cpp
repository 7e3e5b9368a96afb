// The message conversion under a fake console: the reader's failures through the retry policy,
// and the export tool run with the screen and cursor kept.
#include <gtest/gtest.h>

#include <string>

#include "fileio/textreader.h"
#include "msgs/base.h"
#include "msgs/convert.h"
#include "retry_fixture.h"
#include "run/switch_run.h"

namespace retrytest {
namespace {

using fake::FileOp;

class ReaderRetry : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        paintScreen();
    }
    void TearDown() override {
        textClose(&reader);
        RetryTest::TearDown();
    }
    TextReader reader;
};

TEST_F(ReaderRetry, MissingFileIsShownByTheRetryPolicyAndNotCreated) {
    console->keyboard.pushKey(fake::kKeyEnter);
    EXPECT_EQ(textOpen("gone.txt", 0x40, &reader), -1);
    EXPECT_EQ(reader.handle, -1);
    EXPECT_FALSE(files.exists("gone.txt"));
    // The plain open first, then the retrying one, which showed its window once.
    EXPECT_EQ(files.callCount(FileOp::Open), 2);
    ASSERT_FALSE(windowLines().empty());
    EXPECT_EQ(windowLines()[0], "(2:3) Error Opening File - File not found");
    expectRestored();
}

TEST_F(ReaderRetry, ReadGivenUpReturnsMinusOneAndTheNextCallReadsAgain) {
    files.addFile("in.txt", "first\r\nsecond\r\n");
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    files.addFault(fake::failPath(FileOp::Read, "in.txt", fake::kErrAccessDenied));
    console->keyboard.pushKey(fake::kKeyEnter);
    char line[128];
    EXPECT_EQ(textReadLine(line, 128, &reader), -1);
    EXPECT_EQ(reader.flags & kTextEndOfData, 0);
    EXPECT_EQ(textReadLine(line, 128, &reader), 0);
    EXPECT_STREQ(line, "first");
    EXPECT_EQ(textReadLine(line, 128, &reader), 0);
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(textReadLine(line, 128, &reader), -1);
    expectRestored();
}

// A line cut at the limit right at the end of a fill makes the reader look at the next fill;
// when that read is given up on, the cut line still comes back, the next call answers -1 for
// the failure without asking the operator again, and the call after it reads again.
TEST_F(ReaderRetry, FailureFoundBehindACutLineIsAnsweredOnce) {
    textSetAllocationGate([](uint16_t size) { return size > kReaderMinBuffer; });
    files.addFile("in.txt", "a\r\n" + std::string(61, 'x') + "yz\r\n");
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    textSetAllocationGate(nullptr);
    ASSERT_EQ(reader.bufferSize, kReaderMinBuffer);
    fake::Fault fault = fake::failPath(FileOp::Read, "in.txt", fake::kErrAccessDenied);
    fault.skip = 1;
    files.addFault(fault);
    console->keyboard.pushKey(fake::kKeyEnter);
    char line[62];
    EXPECT_EQ(textReadLine(line, 62, &reader), 0);
    EXPECT_STREQ(line, "a");
    EXPECT_EQ(textReadLine(line, 62, &reader), 0);
    EXPECT_EQ(std::string(line), std::string(61, 'x'));
    EXPECT_EQ(windowLines().size(), 3u);
    EXPECT_EQ(textReadLine(line, 62, &reader), -1);
    EXPECT_EQ(files.callCount(FileOp::Read), 2);
    EXPECT_EQ(windowLines().size(), 3u);
    EXPECT_EQ(textReadLine(line, 62, &reader), 0);
    EXPECT_STREQ(line, "yz");
    expectRestored();
}

TEST_F(ReaderRetry, PassingLockIsRetriedWithoutTheCallerSeeingIt) {
    files.addFile("in.txt", "kept\r\n");
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    files.addFault(fake::failPath(FileOp::Read, "in.txt", fake::kErrLockViolation, 2));
    char line[128];
    EXPECT_EQ(textReadLine(line, 128, &reader), 0);
    EXPECT_STREQ(line, "kept");
    EXPECT_EQ(files.callCount(FileOp::Read), 3);
    EXPECT_TRUE(windowLines().empty());
}

const char kExportRecord[] = "a\r\nb\r\nc\r\n12\r\n0\r\nd\r\nt\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nhello\r\n\xFF\r\n";

class ExportToolRun : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        self = this;
        console->stream.video = &console->video;  // the program's output lands on the screen
        files.addDir("wc");
        console->process.onRun = &ExportToolRun::scribblingTool;
    }
    void TearDown() override {
        self = nullptr;
        RetryTest::TearDown();
    }

    // The tool notes what it found, then covers the whole screen and moves the cursor.
    static void scribblingTool(const char*) {
        ExportToolRun* t = self;
        t->screenAtRun = t->screen();
        t->colAtRun = t->console->video.cursorCol;
        t->rowAtRun = t->console->video.cursorRow;
        uint8_t* cells = t->console->video.cells();
        for (int i = 0; i < plat::kScreenBytes; i += 2) {
            cells[i] = 'X';
            cells[i + 1] = 0x4F;
        }
        t->console->video.cursorCol = 70;
        t->console->video.cursorRow = 22;
        t->files.addFile("utimsgs.txt", std::string(kExportRecord));
    }

    static inline ExportToolRun* self = nullptr;
    Screen screenAtRun{};
    uint8_t colAtRun = 0, rowAtRun = 0;
};

TEST_F(ExportToolRun, ScreenAndCursorComeBackAfterTheTool) {
    paintScreen(3, 9);
    convertMessages("wc;12;base.msg");

    EXPECT_EQ(console->process.assignments, (std::vector<std::string>{"WCHOME=wc"}));
    EXPECT_EQ(console->process.commands, (std::vector<std::string>{"UTIEXPRT 12 0 utimsgs.txt"}));
    EXPECT_TRUE(screenAtRun == before_);
    EXPECT_EQ(colAtRun, 3);
    EXPECT_EQ(rowAtRun, 9);
    // Nothing of the tool is left; the program's output went on where its cursor stood.
    const Screen after = screen();
    for (int row = 0; row < plat::kScreenRows; ++row) {
        SCOPED_TRACE(row);
        if (row >= 9 && row <= 11) continue;
        EXPECT_EQ(textIn(after, 0, row, 80), textIn(before_, 0, row, 80));
    }
    EXPECT_EQ(textIn(after, 3, 9, 18), "Processing . . . 2");
    EXPECT_EQ(textIn(after, 0, 10, 9), "Finished!");
    EXPECT_FALSE(files.exists("utimsgs.txt"));
    EXPECT_EQ(files.bytes("base.msg").size(), 128u * 3);
}

// A header block that cannot be written back at the end: the messages are in the base, but
// without their counts Corvane does not know them, so the run says so and counts as failed.
TEST_F(ExportToolRun, HeaderBlockThatCannotBeWrittenIsReported) {
    const std::string createdHeader = std::string(16, '\0') + std::string(112, ' ');
    struct Case {
        const char* what;
        fake::Fault fault;
    };
    fake::Fault headerWrite = fake::failPath(FileOp::Write, "base.msg", fake::kErrAccessDenied);
    headerWrite.skip = 2;  // the header block as created, then the message
    fake::Fault headerSeek = fake::failPath(FileOp::Seek, "base.msg", fake::kErrAccessDenied);
    headerSeek.skip = 2;  // back to the start after creating it, then to the end for the message
    const Case cases[] = {{"write", headerWrite}, {"seek", headerSeek}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.removeFile("base.msg");
        files.clearFaults();
        files.addFault(c.fault);
        console->stream.text.clear();
        switchBegin(kMsgsSwitch, "wc;12;base.msg");
        convertMessages("wc;12;base.msg");
        EXPECT_TRUE(switchEnd());
        EXPECT_EQ(console->stream.text,
                  "Processing . . . 12\nFinished!\n\nUnable to write message base header to (base.msg)...\n");
        const std::vector<uint8_t> bytes = files.bytes("base.msg");
        const std::string base(bytes.begin(), bytes.end());
        ASSERT_EQ(base.size(), 128u * 3);
        EXPECT_EQ(base.substr(0, 128), createdHeader);
        EXPECT_EQ(base.substr(256, 6), "hello\xE3");
        EXPECT_EQ(files.openHandleCount(), 0);
        EXPECT_FALSE(files.exists("utimsgs.txt"));
    }

    // Written whole, the same run says nothing more and has not failed.
    files.removeFile("base.msg");
    files.clearFaults();
    console->stream.text.clear();
    switchBegin(kMsgsSwitch, "wc;12;base.msg");
    convertMessages("wc;12;base.msg");
    EXPECT_FALSE(switchEnd());
    EXPECT_EQ(console->stream.text, "Processing . . . 12\nFinished!\n\n");
}

TEST_F(ExportToolRun, RefusedNumberRunsNothing) {
    convertMessages("wc;70000;base.msg");
    EXPECT_TRUE(console->process.commands.empty());
    EXPECT_TRUE(console->process.assignments.empty());
    EXPECT_FALSE(files.exists("base.msg"));
}

}  // namespace
}  // namespace retrytest
