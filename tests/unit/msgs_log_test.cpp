// The message conversion's log lines: why and where the export records ended, over in-memory files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileio/textreader.h"
#include "log_fixture.h"
#include "msgs/base.h"
#include "msgs/convert.h"
#include "msgs/export.h"
#include "msgs/msg_log.h"
#include "run/convlog.h"
#include "run/switch_run.h"

namespace {

// Builds export records as text, runs them through the record reader and compares the log that
// results. A record is ten header lines, a tag line, the text lines and an end line; tests vary
// the tag, the text and the end to make reading stop for different reasons. readAll puts the data
// in a file, reads until no record comes back and returns the log without its stamps.
std::string record(const std::string& tag, const std::vector<std::string>& text, bool endLine = true) {
    std::string out;
    for (const char* line : {"From", "To", "Subject", "7", "0", "01-02-93", "10:00", "PUBLIC", "N", "N"})
        out += std::string(line) + "\r\n";
    out += tag + "\r\n";
    for (const std::string& line : text) out += line + "\r\n";
    if (endLine) out += "\xFF\r\n";
    return out;
}

class MsgLogTest : public LogFixture {
protected:
    // Reads every record of data as the run does and returns the log lines without their stamps.
    std::string readAll(const std::string& data) {
        files.addFile("utimsgs.txt", data);
        TextReader reader;
        EXPECT_EQ(textOpen("utimsgs.txt", 0x40, &reader), 0);
        auto base = std::make_unique<MessageBase>("base.msg");
        switchBegin(kMsgsSwitch, "x");
        msgLogStart();
        int32_t number = 0;
        // The reader fills the base's message buffer, from which the block count is taken. Nothing
        // is appended, as only the log matters here.
        while (readExportRecord(&reader, base.get(), &number) == 1)
            msgLogWritten(number, base->message()[msg::kBlockCount.offset]);
        switchEnd();
        textClose(&reader);
        std::string lines;
        const std::string& text = log.files["log"];
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            // Drops the 20 characters of the stamp and keeps the newline; this relies on each log
            // line ending in one.
            lines += text.substr(start + 20, end + 1 - start - 20);
            start = end + 1;
        }
        return lines;
    }
};

TEST_F(MsgLogTest, WhereAndWhyTheRecordsEnded) {
    // 70 bytes: 56 for the header lines, 7 for the tag, 4 for "hi" and 3 for the end line.
    const std::string one = record("TEXT:", {"hi"});
    struct Case {
        std::string data;
        std::string ending;
    };
    const std::string ended =
        "records ended at byte " + std::to_string(one.size()) + " of the export file, at record 2: ";
    // The ending names two places: where the unfinished record began, here byte 70, and how far
    // reading got beyond it.
    auto stopped = [&](size_t more) {
        return " (reading stopped at byte " + std::to_string(one.size() + more) + ")\n";
    };
    const std::string noTag = record("TEXT", {"x"});
    const std::string noText = record("TEXT:", {});
    // Without the tag, reading stops right after the wrong tag line; the 6 bytes taken off are the
    // "x" line and the end line.
    const Case cases[] = {
        {one, ended + "end of data" + stopped(0)},
        {one + "\x1A"
               "junk",
         ended + "end of data" + stopped(0)},
        {one + noTag + one, ended + "no \"TEXT:\" line" + stopped(noTag.size() - 6)},
        {one + noText + one, ended + "a record without text" + stopped(noText.size())},
        {one + "From\r\nTo", ended + "the data ended inside a line" + stopped(8)},
        {one + "From\r\n", ended + "end of data" + stopped(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        log.files.clear();
        // Fresh files, because the base.msg of the previous case would keep the next base from
        // being made.
        files = fake::FakeFileServices{};
        EXPECT_EQ(readAll(c.data),
                  "/MSGS parameters \"x\"\n"
                  "record 1: message 7 written, 2 blocks, 3 text bytes\n" +
                      c.ending);
    }
}

TEST_F(MsgLogTest, TextRunningIntoTheEndOfTheData) {
    // 56 + 7 + 4 + 129 bytes give the 196. The 132 text bytes need two blocks, and the message's
    // first block makes three.
    EXPECT_EQ(readAll(record("TEXT:", {"hi", std::string(127, 'x')}, false)),
              "/MSGS parameters \"x\"\n"
              "record 1: long text line split after 127 characters\n"
              "record 1: end of data before its end line; its text so far makes the message\n"
              "record 1: message 7 written, 3 blocks, 132 text bytes\n"
              "records ended at byte 196 of the export file, at record 2: end of data (reading stopped at byte 196)\n");
}

}  // namespace
