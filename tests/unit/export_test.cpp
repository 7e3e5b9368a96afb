// Export records read into the message header and text, over in-memory files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "fileio/textreader.h"
#include "msgs/base.h"
#include "msgs/export.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"

namespace {

// The eleven field lines of one export record, with defaults that make a valid record. A test
// changes only the lines it is about.
struct Fields {
    std::string text1 = "From Name";
    std::string text2 = "to name";
    std::string text3 = "Subject";
    std::string number = "1000";
    std::string second = "3";
    std::string date = "03/14/92";
    std::string time = "09:15:33";
    std::string status = "PUBLIC";
    std::string flag = "N";
    std::string echo = "N";
    std::string tag = "TEXT:";
};

// Allocation gate that returns true for the sizes it refuses.
bool refuseAbove64(uint16_t size) { return size > 64; }

std::string crlf(const std::string& line) { return line + "\r\n"; }

// Builds one record: the field lines, the text lines, then an end line holding the single byte FF.
// Without endLine the data stops after the text, as in an export that was broken off.
std::string record(const Fields& f, const std::vector<std::string>& text, bool endLine = true) {
    std::string out;
    // This list fixes the order in the file. The reader tells the fields apart by position alone,
    // so the order must match what readExportRecord expects.
    for (const std::string* line :
         {&f.text1, &f.text2, &f.text3, &f.number, &f.second, &f.date, &f.time, &f.status, &f.flag, &f.echo, &f.tag}) {
        out += crlf(*line);
    }
    for (const std::string& line : text) out += crlf(line);
    if (endLine) out += crlf("\xFF");
    return out;
}

std::string bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
// The four bytes a number takes in the header, for comparison with a field read by offset.
std::string mbf(int32_t value) {
    uint8_t b[4];
    toMbfSingle(b, value);
    return bytes(b, 4);
}

class ExportRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake files have to be installed before the MessageBase is made, since its handle
        // comes from them.
        plat::Services s;
        s.files = &files;
        plat::install(s);
        base = std::make_unique<MessageBase>("base.msg");
        ASSERT_GE(base->handle, 0);
    }
    void TearDown() override {
        // Clears the gate even when a test stopped at a failed assertion. The reader and the base
        // are closed while the fake files are still installed; only then are the services replaced
        // by empty ones, so no pointer to this fixture's fake stays behind.
        textSetAllocationGate(nullptr);
        textClose(&reader);
        base.reset();
        plat::install(plat::Services{});
    }
    void load(const std::string& data) {
        // Adding the file under the same name replaces the content of an earlier case.
        files.addFile("utimsgs.txt", data);
        ASSERT_EQ(textOpen("utimsgs.txt", 0x40, &reader), 0);
    }
    // Gives 1 when a message was read and 0 at the end of the records.
    int16_t next(int32_t* number) { return readExportRecord(&reader, base.get(), number); }
    // Returns raw bytes of the header, so expected values must include padding and zero bytes.
    std::string field(size_t offset, size_t width) { return bytes(base->message() + offset, width); }
    std::string text(size_t n) { return bytes(base->text(), n); }
    // The text blocks as the message goes out.
    std::string sentText() { return text((base->message()[msg::kBlockCount.offset] - 1u) * kBlockSize); }

    fake::FakeFileServices files;
    std::unique_ptr<MessageBase> base;
    TextReader reader;
};

TEST_F(ExportRecordTest, EveryHeaderFieldFromOneRecord) {
    load(record(Fields{}, {"Hello there.", "Bye."}));
    // Nothing of an earlier message may survive.
    std::memset(base->message(), 0xAA, kBlockSize + kTextAreaSize);
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(number, 1000);
    EXPECT_EQ(field(msg::kStatus.offset, 1), " ");
    EXPECT_EQ(field(msg::kMessageNumber.offset, 4), mbf(1000));
    EXPECT_EQ(field(msg::kSecondNumber.offset, 4), mbf(3));
    // The count includes the header block: 18 bytes of text need one block, which makes 2.
    EXPECT_EQ(field(msg::kBlockCount.offset, 1), "\x02");
    // The slashes of 03/14/92 come out as dashes, and the time 09:15:33 is cut to its first five
    // characters.
    EXPECT_EQ(field(msg::kDate.offset, 8), "03-14-92");
    EXPECT_EQ(field(msg::kTime.offset, 5), "09:15");
    EXPECT_EQ(field(msg::kLineText1.offset, 25), "FROM NAME                ");
    // From here on some fields have no line in the record. They get fixed values, which must
    // replace the AA bytes put there before the call.
    EXPECT_EQ(field(msg::kDateNumber.offset, 4), std::string(4, '\0'));
    EXPECT_EQ(field(msg::kTime2.offset, 5), "00:00");
    EXPECT_EQ(field(msg::kRMark.offset, 1), "R");
    EXPECT_EQ(field(msg::kLineText2.offset, 25), "TO NAME                  ");
    EXPECT_EQ(field(msg::kLineText3.offset, 25), "SUBJECT                  ");
    EXPECT_EQ(field(msg::kBlankText.offset, 12), std::string(12, ' '));
    EXPECT_EQ(field(msg::kFixedByte.offset, 1), "\xE1");
    EXPECT_EQ(field(msg::kEMark.offset, 1), " ");
    EXPECT_EQ(field(msg::kReserved.offset, 6), std::string(6, '\0'));
    // Each text line ends with the single byte E3 in place of its CR and LF: 12 + 1 and 4 + 1 make
    // 18 bytes.
    EXPECT_EQ(text(18),
              "Hello there.\xE3"
              "Bye.\xE3");
    EXPECT_EQ(sentText().substr(18), std::string(kBlockSize - 18, ' '));
    EXPECT_EQ(next(&number), 0);
}

TEST_F(ExportRecordTest, StatusMarksAndNumbers) {
    // The status is a space for exactly "PUBLIC"; otherwise it is '+' when the flag line is
    // exactly "Y" and '*' when not. The E mark needs an echo line of exactly "Y", and the R mark a
    // second number above zero, so "0", "-2", "x" and an empty line leave it blank.
    struct Case {
        const char* name;
        std::string status, flag, echo, number, second;
        char wantStatus, wantE, wantR;
        int32_t wantNumber;
    };
    // Numbers are read from the start of the line: leading spaces and a sign are accepted and
    // reading stops at the first character that is no digit. "  +42abc" gives 42, while "- 5" and
    // "abc" give 0.
    const std::vector<Case> cases = {
        {"public", "PUBLIC", "Y", "N", "7", "0", ' ', ' ', ' ', 7},
        {"lower-case public is not public", "public", "N", "N", "7", "-2", '*', ' ', ' ', 7},
        {"private", "PRIVATE", "N", "Y", "  +42abc", "1", '*', 'E', 'R', 42},
        {"private with the flag of line 9", "X", "Y", "y", "-5", "99", '+', ' ', 'R', -5},
        {"flag must be exactly Y", "X", "Y ", "Y", "- 5", "x", '*', 'E', ' ', 0},
        {"no digits", "PUBLIC ", "N", "N", "abc", "", '*', ' ', ' ', 0},
    };
    // All cases go into one file, so each record must also be read to its end for the next case to
    // come out right.
    std::string data;
    for (const Case& c : cases) {
        Fields f;
        f.status = c.status;
        f.flag = c.flag;
        f.echo = c.echo;
        f.number = c.number;
        f.second = c.second;
        data += record(f, {"x"});
    }
    load(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start value that no case expects shows whether the call sets the number, also where
        // the result is 0.
        int32_t number = 1234;
        ASSERT_EQ(next(&number), 1);
        EXPECT_EQ(number, c.wantNumber);
        EXPECT_EQ(field(msg::kMessageNumber.offset, 4), mbf(c.wantNumber));
        EXPECT_EQ(base->message()[msg::kStatus.offset], c.wantStatus);
        EXPECT_EQ(base->message()[msg::kEMark.offset], c.wantE);
        EXPECT_EQ(base->message()[msg::kRMark.offset], c.wantR);
    }
}

TEST_F(ExportRecordTest, DateDashesOverAShortDate) {
    Fields f;
    f.date = "3/1";
    f.time = "9";
    load(record(f, {"x"}));
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    // The short date is padded to "3/1     " first, then positions 2 and 5 are overwritten with
    // dashes, so the 1 is lost.
    EXPECT_EQ(field(msg::kDate.offset, 8), "3/-  -  ");
    EXPECT_EQ(field(msg::kTime.offset, 5), "9    ");
}

TEST_F(ExportRecordTest, EndLineIsExactlyTheByteFF) {
    Fields f;
    // Lines that merely begin with FF are ordinary text. The second record shows that reading
    // stopped at the real end line and not earlier.
    load(record(f, {"\xFFx", "\xFF\xFF"}) + record(f, {"two"}));
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(text(6), "\xFFx\xE3\xFF\xFF\xE3");
    // The end line itself leaves nothing visible behind the text.
    EXPECT_EQ(base->text()[6], ' ');
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(text(4), "two\xE3");
}

// Where the records end, and whether the data ended inside a record (the tool stopped
// part-way): told by the call that meets it, whether or not that call still gives a message.
TEST_F(ExportRecordTest, RecordsEnd) {
    struct Case {
        const char* name;
        std::string data;
        int messages;     // records read before the end
        int endedInside;  // the call (from 1) that tells the data ended inside its record; 0 none
    };
    Fields f;
    Fields badTag;
    badTag.tag = "TEXT";
    // An empty text or a wrong tag ends the reading although a further record follows, and does
    // not count as data that ended inside a record. Text that runs to the end of the data does
    // count, yet still gives its message, so call 2 both returns 1 and reports the end.
    const std::vector<Case> cases = {
        {"two whole records", record(f, {"x"}) + record(f, {"y"}), 2, 0},
        {"text tag followed at once by the end line", record(f, {}) + record(f, {"later"}), 0, 0},
        {"line 11 not TEXT:", record(badTag, {"x"}) + record(f, {"later"}), 0, 0},
        {"record cut inside its fields", record(f, {"x"}) + "a\r\nb\r\n", 1, 2},
        {"first field line without its line end", record(f, {"x"}) + "a", 1, 2},
        {"text runs to the end of the data", record(f, {"x"}) + record(f, {"y", "z"}, false), 2, 2},
        {"data ends behind the text tag", record(f, {}, false), 0, 1},
        {"zero-byte export", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textClose(&reader);
        files.addFile("utimsgs.txt", c.data);
        ASSERT_EQ(textOpen("utimsgs.txt", 0x40, &reader), 0);
        int32_t number = 0;
        int endedInside = 0;
        // One call more than there are messages, so that the call returning 0 is checked as well.
        for (int call = 1; call <= c.messages + 1; ++call) {
            // Preset to true, so a call that leaves the value untouched is taken for a report and
            // fails the case.
            bool inside = true;
            EXPECT_EQ(readExportRecord(&reader, base.get(), &number, &inside), call <= c.messages ? 1 : 0);
            if (inside) {
                // The end inside a record may be reported by one call only.
                EXPECT_EQ(endedInside, 0) << "told twice";
                endedInside = call;
            }
        }
        EXPECT_EQ(endedInside, c.endedInside);
    }
}

// Lines are read into the text area in place: whatever a read leaves behind the text (the rest
// of a line after a zero byte, the end line, a line that did not fit, an earlier message's
// longer text) must go out as spaces.
TEST_F(ExportRecordTest, ZeroBytesEndLinesAndTheLastBlockBehindTheTextIsSpaces) {
    // The lengths are given explicitly because a literal would otherwise stop at its zero byte.
    // The name must come out as "NA", and the status still counts as "PUBLIC" because the bytes
    // from the zero on are ignored.
    Fields zeroed;
    zeroed.text1 = std::string("Na\0me", 5);
    zeroed.status = std::string("PUBLIC\0x", 8);
    const std::string line126(126, 'm');
    // An empty text stands for the full 256 lines, which are built in the loop below.
    struct Case {
        std::vector<std::string> lines;
        std::string text;
    };
    // The order matters: "z" follows the longest possible text, so whatever that message left in
    // the text area would show behind it.
    const std::vector<Case> cases = {
        {{std::string("ab\0cdefgh", 9), "x"}, "ab\xE3x\xE3"},
        {{line126, line126}, line126 + "\xE3" + line126 + "\xE3"},
        {{std::string("\0", 1) + std::string(100, 'm')}, "\xE3"},
        {std::vector<std::string>(257, line126), ""},  // cut to 256 lines
        {{"z"}, "z\xE3"},
    };
    std::string data;
    for (const Case& c : cases) data += record(zeroed, c.lines);
    load(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        int32_t number = 0;
        ASSERT_EQ(next(&number), 1);
        const std::string want = c.text.empty() ? [] {
            std::string all;
            for (int i = 0; i < 256; ++i) all += std::string(126, 'm') + "\xE3";
            return all;
        }()
                                                : c.text;
        const std::string sent = sentText();
        // Must hold before the subtraction below, which would wrap around for a shorter text.
        ASSERT_GE(sent.size(), want.size());
        EXPECT_EQ(sent.substr(0, want.size()), want);
        EXPECT_EQ(sent.substr(want.size()), std::string(sent.size() - want.size(), ' '));
        EXPECT_EQ(field(msg::kLineText1.offset, 25), "NA" + std::string(23, ' '));
        EXPECT_EQ(base->message()[msg::kStatus.offset], ' ');
    }
}

TEST_F(ExportRecordTest, LastTextLineWithoutLineEndIsNotText) {
    // "cut" has no line end and is followed by no end line. It is dropped, while the complete line
    // before it still gives a message.
    load(record(Fields{}, {"kept"}, false) + "cut");
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(text(6), "kept\xE3 ");
    EXPECT_EQ(next(&number), 0);
}

TEST_F(ExportRecordTest, BlockCountFollowsTheTextLength) {
    // Lines of 126 characters add 127 bytes each; an empty line adds one.
    const std::string line126(126, 'm');
    // The count is the text length divided by 128, rounded up, plus one header block. 127 + 1 =
    // 128 bytes fill one block and give 2, one byte more gives 3, and 256 * 127 = 32512 bytes fill
    // 254 blocks and give 255.
    struct Case {
        size_t length;
        std::vector<std::string> lines;
        uint8_t blocks;
    };
    std::vector<Case> cases = {
        {1, {""}, 2},
        {128, {line126, ""}, 2},
        {129, {line126, "a"}, 3},
        {32512, std::vector<std::string>(256, line126), 255},
    };
    std::string data;
    for (const Case& c : cases) data += record(Fields{}, c.lines);
    load(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        int32_t number = 0;
        ASSERT_EQ(next(&number), 1);
        EXPECT_EQ(base->message()[msg::kBlockCount.offset], c.blocks);
        EXPECT_EQ(base->text()[c.length - 1], 0xE3);
        // When the text fills its last block exactly there is no padding byte to look at.
        if (c.length < sentText().size()) {
            EXPECT_EQ(base->text()[c.length], ' ');
        }
    }
}

TEST_F(ExportRecordTest, LongTextLinesSplitIntoPiecesOf127) {
    // With the line end beyond the buffer's reach, the pieces still come back whole.
    textSetAllocationGate(refuseAbove64);
    const std::string longLine = std::string(127, 'a') + std::string(127, 'b') + "cc";
    load(record(Fields{}, {longLine, std::string(127, 'd')}) + record(Fields{}, {"next"}));
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    // 256 characters split into pieces of 127, 127 and 2. A line of exactly 127 gives a full piece
    // and then an empty rest, hence the two E3 at the end.
    const std::string want = std::string(127, 'a') + "\xE3" + std::string(127, 'b') + "\xE3" + "cc\xE3" +
                             std::string(127, 'd') + "\xE3" + "\xE3";
    EXPECT_EQ(text(want.size()), want);
    // 128 + 128 + 3 + 128 + 1 = 388 bytes need four text blocks, and the header makes five.
    EXPECT_EQ(base->message()[msg::kBlockCount.offset], 5);
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(text(5), "next\xE3");
    textSetAllocationGate(nullptr);
}

TEST_F(ExportRecordTest, TextBeyond254BlocksIsCutAfterTheLastWholeLine) {
    const std::string line126(126, 'm');
    // 256 lines of 127 bytes each fill the text area to the last byte, so neither of the two lines
    // added below has room.
    std::vector<std::string> lines(256, line126);
    lines.push_back("does not fit");
    lines.push_back("nor this");
    load(record(Fields{}, lines) + record(Fields{}, {"aligned"}));
    int32_t number = 0;
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(base->message()[msg::kBlockCount.offset], 255);
    EXPECT_EQ(sentText().size(), kMaxTextBytes);
    EXPECT_EQ(text(kMaxTextBytes).substr(kMaxTextBytes - 127), line126 + "\xE3");
    // The lines that did not fit are still read up to the end line; otherwise they would be taken
    // for the fields of the next record.
    ASSERT_EQ(next(&number), 1);
    EXPECT_EQ(sentText(), "aligned\xE3" + std::string(kBlockSize - 8, ' '));
}

TEST_F(ExportRecordTest, LongFieldLinesKeep126CharactersAndStayAligned) {
    struct Case {
        const char* name;
        size_t length;
    };
    // The lengths lie at the limit of 126, just above it, at twice the limit and beyond that.
    for (const Case& c : {Case{"126", 126}, Case{"127", 127}, Case{"252", 252}, Case{"300", 300}}) {
        SCOPED_TRACE(c.name);
        textClose(&reader);
        Fields f;
        f.text1 = std::string(c.length, 'n');
        // A long run of Y is not the single "Y" that sets the mark. As the tenth line it also
        // tests a long line right before the tag.
        f.echo = std::string(c.length, 'Y');
        files.addFile("utimsgs.txt", record(f, {"body"}) + record(Fields{}, {"second"}));
        ASSERT_EQ(textOpen("utimsgs.txt", 0x40, &reader), 0);
        int32_t number = 0;
        ASSERT_EQ(next(&number), 1);
        // The number stands three lines behind the long name. If the rest of that name were taken
        // as a line of its own, a different line would be read here.
        EXPECT_EQ(number, 1000);
        EXPECT_EQ(field(msg::kLineText1.offset, 25), std::string(25, 'N'));
        EXPECT_EQ(base->message()[msg::kEMark.offset], ' ');
        EXPECT_EQ(text(5), "body\xE3");
        ASSERT_EQ(next(&number), 1);
        EXPECT_EQ(text(7), "second\xE3");
    }
}

}  // namespace
