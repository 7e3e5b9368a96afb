/*
 * Checks the conversion log against an in-memory log file and a console whose clock stands at a
 * fixed time, so whole lines can be compared. A run opens with convlogBegin, collects paths,
 * messages and events, and closes with convlogEnd, which writes out what is still held. Messages
 * go to the screen whether the log is on or not, while headers and events go to the log alone. The
 * log setting outlives a run, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/output.h"
#include "platform/fake/fake_directories.h"
#include "run/convlog.h"
#include "tests/support/fake_console.h"

namespace {

constexpr const char* kLog = "/var/log/zantex.log";

class ConvlogTest : public ::testing::Test {
protected:
    // Copies the installed services and replaces only the log file, so the rest stay as they were.
    ConvlogTest() {
        plat::Services s = plat::services();
        s.logFile = &log;
        plat::install(s);
        console.clock.setDate(2026, 12, 22);
        console.clock.setTime(5, 40, 1);
    }
    // The body runs before the members are destroyed, so logging is already off when the log file
    // object goes away.
    ~ConvlogTest() override { convlogSet(nullptr); }

    // One made-up run: a header with two paths, a message of two lines, events.
    void run() {
        convlogBegin("USERS", "C:\\WC30\\USERS;/tmp/out");
        convlogPath("source", "C:\\WC30\\USERS", "/c/WC30/users");
        convlogPath("target", "/tmp/out", "/tmp/out");
        convlogMessage("Invalid parameters passed to USERS switch...\n(%s)\n", "A;B");
        convlogEvent("record %d skipped: %s", 3, "blank name");
        convlogMessage("\nUnable to add record to (%s), aborting...", "/tmp/out");
        convlogEnd();
    }

    fake::FakeConsole console;
    fake::FakeLogFile log;
};

// What the two messages alone print. The blank line comes from the newline that opens the second
// message; the log leaves that empty line out.
const char kPrinted[] =
    "Invalid parameters passed to USERS switch...\n(A;B)\n\nUnable to add record to (/tmp/out), aborting...";

TEST_F(ConvlogTest, OffByDefault) {
    console.process.env.clear();
    convlogLoad();
    EXPECT_FALSE(convlogOn());
    run();
    EXPECT_EQ(console.stream.text, kPrinted);
    EXPECT_EQ(log.appends, 0);
}

TEST_F(ConvlogTest, LinesAppendedWithDateAndTime) {
    console.process.env["ZANTEX_LOG"] = kLog;
    convlogLoad();
    // Existing text must survive, since the log is appended to and not replaced.
    log.files[kLog] = "earlier run\n";
    run();
    EXPECT_EQ(console.stream.text, kPrinted);
    EXPECT_EQ(log.files[kLog],
              "earlier run\n"
              "2026-12-22 05:40:01 /USERS parameters \"C:\\WC30\\USERS;/tmp/out\", source \"C:\\WC30\\USERS\" "
              "= /c/WC30/users, target \"/tmp/out\"\n"
              "2026-12-22 05:40:01 message: Invalid parameters passed to USERS switch...\n"
              "2026-12-22 05:40:01 message: (A;B)\n"
              "2026-12-22 05:40:01 record 3 skipped: blank name\n"
              "2026-12-22 05:40:01 message: Unable to add record to (/tmp/out), aborting...\n");
    // The whole run is held back and written with one append.
    EXPECT_EQ(log.appends, 1);
}

TEST_F(ConvlogTest, HeaderAloneAndPathsNotedLate) {
    convlogSet(kLog);
    convlogBegin("MSGS", "");
    convlogEnd();
    convlogBegin("MSGS", "x;1;y");
    convlogEvent("first");
    // The event has already closed the header, so this path gets a line of its own. Its null host
    // path is logged as "ambiguous".
    convlogPath("home", "C:\\MIXED", nullptr);
    convlogEnd();
    EXPECT_EQ(log.files[kLog],
              "2026-12-22 05:40:01 /MSGS parameters \"\"\n"
              "2026-12-22 05:40:01 /MSGS parameters \"x;1;y\"\n"
              "2026-12-22 05:40:01 first\n"
              "2026-12-22 05:40:01 path home \"C:\\MIXED\" ambiguous\n");
}

TEST_F(ConvlogTest, UnwritableLogToldOnceAndOutputUnchanged) {
    convlogSet(kLog);
    log.failing.insert(kLog);
    run();
    // The second run must neither try the file again nor warn again: the first failure switches
    // the log off, and the one append counted is that failed attempt.
    run();
    EXPECT_EQ(console.stream.text, std::string(kPrinted) + kPrinted);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find(kLog), std::string::npos);
    EXPECT_EQ(log.appends, 1);
    EXPECT_FALSE(convlogOn());
}

TEST_F(ConvlogTest, LinesStayLines) {
    convlogSet(kLog);
    // A raw newline would split the header into two lines, so control characters are written as \x
    // and two hex digits.
    convlogBegin("USERS", "a\nb");
    convlogEvent("tab\there");
    convlogEnd();
    EXPECT_EQ(log.files[kLog],
              "2026-12-22 05:40:01 /USERS parameters \"a\\x0Ab\"\n"
              "2026-12-22 05:40:01 tab\\x09here\n");
    const char name[] = {'M', '\x9A', 'L', '\0', 'R'};
    // The length is passed explicitly, so the zero byte in the middle doesn't end the text. The
    // byte 0x9A is escaped too.
    EXPECT_EQ(convlogRecordText(name, sizeof name), "M\\x9AL\\x00R");
}

TEST_F(ConvlogTest, LongRunsWrittenInPieces) {
    convlogSet(kLog);
    convlogBegin("USERS", "a;b");
    for (int i = 0; i < 2000; ++i) convlogEvent("record %d converted", i);
    convlogEnd();
    // Unlike the short run, this one is too long to hold until convlogEnd and is written in
    // several appends. No line may be lost between them: 2000 events and the header make 2001.
    EXPECT_GT(log.appends, 1);
    const std::string& text = log.files[kLog];
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2001);
    EXPECT_NE(text.find("05:40:01 record 1999 converted\n"), std::string::npos);
}

}  // namespace
