// The texts the operator is shown for a failure: the error window's first line for what the
// file services report, and the text behind each failure of the host's own.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fileio/file.h"
#include "fileio/handlers.h"
#include "fileio/retry.h"
#include "fileio/textreader.h"
#include "platform/host/error_table.h"
#include "retry_fixture.h"

namespace retrytest {
namespace {

using fake::FileOp;

constexpr const char* kPath = "C:\\WC30\\DATA.DAT";
constexpr uint16_t kBlock = 16;

class ErrorText : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        files.addDir("C:\\WC30");
        files.addFile(kPath, std::string(64, 'x'));
        files.setCriticalErrorHandler(sysCriticalError);
    }
    void TearDown() override {
        textSetAllocationGate(nullptr);
        RetryTest::TearDown();
    }

    // The first line of the window that the failed operation showed ("" when none showed).
    std::string shownLine() const { return windowLines().empty() ? "" : windowLines().front(); }
    void answerTheWindow() { console->keyboard.pushKey(fake::kKeyEnter, now() + 50); }
};

// What the fake file services answer by themselves, and the device errors of the critical
// handler, which the retry policy turns into the device's own words.
TEST_F(ErrorText, WindowNamesWhatTheOperationMet) {
    struct Case {
        const char* name;
        void (*arrange)(fake::FakeFileServices& files);
        bool write;  // the read or write on kPath, or else an open of the path below
        const char* openPath;
        const char* line;
    } cases[] = {
        {"missing file", nullptr, false, "C:\\WC30\\NOFILE.DAT", "(2:3) Error Opening File - File not found"},
        {"missing folder", nullptr, false, "C:\\NODIR\\A.DAT", "(3:3) Error Opening File - Path not found"},
        {"read-only file",
         [](fake::FakeFileServices& f) { f.setAttributes(kPath, plat::kAttrReadOnly | plat::kAttrArchive); }, false,
         kPath, "(5:3) Error Opening File - Access denied"},
        {"write protected", [](fake::FakeFileServices& f) { f.addFault(fake::deviceFault(FileOp::Write, 0, false)); },
         true, nullptr, "(19:4) Error Writing File - Write protect fault"},
        {"drive not ready", [](fake::FakeFileServices& f) { f.addFault(fake::deviceFault(FileOp::Read, 2, false)); },
         false, nullptr, "(21:4) Error Reading File - Drive not ready"},
        {"read fault", [](fake::FakeFileServices& f) { f.addFault(fake::deviceFault(FileOp::Read, 11, false)); }, false,
         nullptr, "(30:4) Error Reading File - Read fault"},
        {"general failure", [](fake::FakeFileServices& f) { f.addFault(fake::deviceFault(FileOp::Read, 12, false)); },
         false, nullptr, "(31:4) Error Reading File - General failure"},
        {"last device error", [](fake::FakeFileServices& f) { f.addFault(fake::deviceFault(FileOp::Read, 17, false)); },
         false, nullptr, "(36:4) Error Reading File - Sharing buffer overflow"},
        {"disk full", [](fake::FakeFileServices& f) { f.setCapacity(64 + kBlock / 2); }, true, nullptr,
         "(39:3) Error Writing File - Possible disk full condition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console->stream.windowLines.clear();
        seen = Seen{};
        if (c.arrange != nullptr) c.arrange(files);
        answerTheWindow();
        uint8_t buffer[kBlock] = {};
        if (c.openPath != nullptr) {
            EXPECT_EQ(fileOpenRetry(c.openPath, plat::kModeReadWriteDenyAll), -1);
        } else {
            const FileHandle handle = openThroughLayer(kPath, plat::kModeReadWriteDenyAll);
            ASSERT_GE(handle, 0);
            fileSeek(handle, 0, plat::kSeekEnd);
            if (c.write)
                EXPECT_EQ(fileWriteRetry(handle, buffer, kBlock), -1);
            else
                EXPECT_EQ(fileReadRetry(handle, buffer, kBlock), -1);
            fileClose(handle);
        }
        EXPECT_EQ(shownLine(), c.line);
        // The same text is what the window drew, centred on its row.
        ASSERT_TRUE(seen.any);
        const int length = static_cast<int>(std::strlen(c.line));
        EXPECT_EQ(textIn(seen.first, 39 - length / 2, 16, length), c.line);
        files.clearFaults();
        files.setAttributes(kPath, plat::kAttrArchive);
        files.setCapacity(UINT64_MAX);
        files.addFile(kPath, std::string(64, 'x'));
    }
}

// Codes the host may report that the system never makes itself, as the window words them:
// numbered gaps are shown as an empty text, numbers beyond the table as "unknown error".
TEST_F(ErrorText, WindowWordsEveryCodeTheHostReports) {
    struct Case {
        uint16_t code;
        const char* line;
    } cases[] = {
        {0, "(0:3) Error Opening File - Error 0"},
        {14, "(14:3) Error Opening File - "},
        {32, "(32:3) Error Opening File - Sharing violation"},
        {37, "(37:3) Error Opening File - unknown error"},
        {42, "(42:3) Error Opening File - "},
        {49, "(49:3) Error Opening File - "},
        {50, "(50:3) Error Opening File - Network Error"},
        {72, "(72:3) Error Opening File - Network Error"},
        {73, "(73:3) Error Opening File - "},
        {79, "(79:3) Error Opening File - "},
        {80, "(80:3) Error Opening File - File Exists"},
        {81, "(81:3) Error Opening File - "},
        {82, "(82:3) Error Opening File - Cannot make directory entry"},
        {84, "(84:3) Error Opening File - Network Error"},
        {88, "(88:3) Error Opening File - Network Error"},
        {89, "(89:3) Error Opening File - unknown error"},
        {65535, "(65535:3) Error Opening File - unknown error"},
    };
    for (const Case& c : cases) {
        console->stream.windowLines.clear();
        files.clearFaults();
        files.addFault(fake::failPath(FileOp::Open, kPath,
                                      {c.code, plat::kClassUnknown, plat::kLocusUnknown, plat::kActionAskUser}));
        answerTheWindow();
        EXPECT_EQ(fileOpenRetry(kPath, plat::kModeReadWriteDenyAll), -1) << c.code;
        EXPECT_EQ(shownLine(), c.line) << c.code;
    }
}

// Failures that no window shows, in the words the converters' messages and logs take.
TEST_F(ErrorText, TextOfFailuresReportedWithoutTheWindow) {
    uint8_t buffer[kBlock] = {};
    const FileHandle handle = fileOpen(kPath, plat::kModeReadWriteDenyAll);
    ASSERT_GE(handle, 0);

    fileSeek(handle, -kBlock / 2, plat::kSeekEnd);
    EXPECT_EQ(fileRead(handle, buffer, kBlock), kBlock / 2);
    EXPECT_STREQ(fileErrorText(), "Possible read past eof");

    // A plain read meets a failing device: the handler has answered fail.
    files.addFault(fake::deviceFault(FileOp::Read, 2, false));
    EXPECT_EQ(fileRead(handle, buffer, kBlock), -1);
    EXPECT_STREQ(fileErrorText(), "Fail on INT 24h");

    files.setAttributes(kPath, plat::kAttrReadOnly | plat::kAttrArchive);
    EXPECT_EQ(fileOpen(kPath, plat::kModeReadWriteDenyAll), -1);
    EXPECT_STREQ(fileErrorText(), "Access denied");

    fileClose(handle);
    textSetAllocationGate([](uint16_t) { return true; });  // every reader buffer refused
    TextReader reader;
    EXPECT_EQ(textOpen(kPath, plat::kModeReadDenyNone, &reader), -1);
    EXPECT_STREQ(fileErrorText(), "Insufficient memory for file operation");
    EXPECT_TRUE(windowLines().empty());
}

// What the operator reads for each failure of the real host.
TEST(HostErrorText, EachHostFailureHasTheTextOfItsDosError) {
    struct Case {
        int errnoValue;
        const char* text;
    } cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Path not found"},
        {ENAMETOOLONG, "Path not found"},
        {EMFILE, "Too many open files"},
        {EACCES, "Access denied"},
        {EISDIR, "Access denied"},
        {EBADF, "Bad file number"},
        {ENOMEM, "Not enough memory"},
        {EINVAL, "Invalid function number"},
        {ESPIPE, "Seek error"},
        {EAGAIN, "Sharing violation"},
        {EDEADLK, "Lock violation"},
        {ENOSPC, "Possible disk full condition"},
        {EDQUOT, "Possible disk full condition"},
        {EEXIST, "File Exists"},
        {EIO, "General failure"},
        {9999, "General failure"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(fileErrorTextFor(host::extendedErrorFor(c.errnoValue).code), c.text) << c.errnoValue;
}

TEST(HandleNameTable, KeepsLongPathsAndLargeHandles) {
    HandleNameTable table;
    const std::string longPath(300, 'p');
    table.set(1000, longPath.c_str());
    EXPECT_TRUE(table.holds(1000));
    EXPECT_EQ(table.name(1000), longPath);
    EXPECT_FALSE(table.holds(999));
    EXPECT_FALSE(table.holds(-1));
    EXPECT_STREQ(table.name(5000), "");
    EXPECT_EQ(table.openCount(), 1);
    table.clear(1000);
    EXPECT_EQ(table.openCount(), 0);
}

}  // namespace
}  // namespace retrytest
