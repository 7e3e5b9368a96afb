// The /MSGS switch end to end: the real program in plain mode, the test export tool on PATH,
// every run in a fresh directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"

namespace {

using testhost::readFile;
using testhost::runZantex;
using testhost::ScratchDir;
using testhost::writeFile;

using testhost::kBanner;

// The header block as it stands until a run finishes: 16 zero bytes and 112 blanks, 128 bytes
// together. The tests of runs that stop early look for exactly this, which shows that the final
// numbers were not stored.
const std::string kCreatedHeader = std::string(16, '\0') + std::string(112, ' ');

// The length is given because the bytes may include zeros, at which a plain C string would end.
std::string mbf(int32_t value) {
    uint8_t b[4];
    toMbfSingle(b, value);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// One export record as the export tool writes it.
struct Record {
    std::vector<std::string> fields;  // lines 1 to 10; line 11 is "TEXT:"
    std::vector<std::string> text;
};

// Every line ends with CR LF, and an FF byte on a line of its own closes each record. No records
// give an empty string. The number of fields is not checked here, so a test must supply all ten
// itself.
std::string exportText(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records) {
        for (const std::string& f : r.fields) out += f + "\r\n";
        out += "TEXT:\r\n";
        for (const std::string& t : r.text) out += t + "\r\n";
        out += "\xFF\r\n";
    }
    return out;
}

// A message as it must stand in the base, field by field.
struct Expected {
    char status;
    int32_t number;
    int32_t second;
    // Counts the header block too: a text of 18 bytes takes one block of 128, so its message has
    // 2.
    uint8_t blocks;
    std::string date, time, line1, line2, line3;
    char rMark, eMark;
    std::string text;  // without the space fill
};

struct Field {
    const char* name;
    size_t offset, width;
};

// The entries adjoin, each offset being the one before plus its width, and the last ends at 122 +
// 6 = 128. So no byte of a header goes uncompared; a changed width must move all offsets after it.
constexpr Field kHeaderFields[] = {
    {"status", 0, 1},       {"messageNumber", 1, 4}, {"secondNumber", 5, 4}, {"blockCount", 9, 1},
    {"date", 10, 8},        {"time", 18, 5},         {"lineText1", 23, 25},  {"dateNumber", 48, 4},
    {"time2", 52, 5},       {"rMark", 57, 1},        {"lineText2", 58, 25},  {"lineText3", 83, 25},
    {"blankText", 108, 12}, {"fixedByte", 120, 1},   {"eMark", 121, 1},      {"reserved", 122, 6},
};

// Appending the blanks before cutting serves short and long input alike: "7" at width 5 becomes
// "7" and four blanks, while a longer string loses its end.
std::string pad(const std::string& s, size_t width) { return (s + std::string(width, ' ')).substr(0, width); }

// The pieces must follow the order and widths of kHeaderFields, since expectBase cuts this string
// at the same offsets as the base.
std::string headerOf(const Expected& e) {
    std::string h;
    h += e.status;
    h += mbf(e.number) + mbf(e.second);
    h += static_cast<char>(e.blocks);
    h += pad(e.date, 8) + pad(e.time, 5) + pad(e.line1, 25) + mbf(0) + "00:00" + e.rMark;
    // Each + has a std::string on its left, so the literal and the single character are appended;
    // side by side at the front they would add up as pointer and number.
    h += pad(e.line2, 25) + pad(e.line3, 25) + std::string(12, ' ') + "\xE1" + e.eMark + std::string(6, '\0');
    return h;
}

// Compares the base message by message and field by field, so a failure names what differs.
void expectBase(const std::string& base, const std::string& header, const std::vector<Expected>& messages) {
    size_t total = 128;
    for (const Expected& e : messages) total += 128u * e.blocks;
    // A wrong size ends the comparison here, because substr throws when it starts past the end.
    // Only this helper is left; the calling test goes on.
    ASSERT_EQ(base.size(), total);
    EXPECT_EQ(base.substr(0, 4), header.substr(0, 4)) << "highMessageNumber";
    EXPECT_EQ(base.substr(4, 4), header.substr(4, 4)) << "lowMessageNumber";
    EXPECT_EQ(base.substr(8, 4), header.substr(8, 4)) << "messageCount";
    EXPECT_EQ(base.substr(12, 116), header.substr(12, 116)) << "reservedNumber and fill";
    size_t at = 128;
    for (size_t m = 0; m < messages.size(); ++m) {
        const Expected& e = messages[m];
        const std::string want = headerOf(e);
        for (const Field& f : kHeaderFields) {
            EXPECT_EQ(base.substr(at + f.offset, f.width), want.substr(f.offset, f.width))
                << "message " << m + 1 << " field " << f.name;
        }
        // The header is one of the blocks, so a count of 3 leaves 256 bytes of text and a count of
        // 1 leaves none.
        const size_t textBytes = 128u * (e.blocks - 1u);
        EXPECT_EQ(base.substr(at + 128, textBytes), pad(e.text, textBytes)) << "message " << m + 1 << " text";
        at += 128u * e.blocks;
    }
}

// Four numbers of 4 bytes and 112 blanks make up the 128 bytes.
std::string baseHeader(int32_t high, int32_t low, int32_t count) {
    return mbf(high) + mbf(low) + mbf(count) + mbf(0) + std::string(112, ' ');
}

// A scratch directory as the current directory, holding a Wildcat! home with its exports.
class MsgsRun : public ::testing::Test {
protected:
    // The blank in the name is deliberate test input: the path must stay in one piece on its way
    // through the program to the export.
    std::string home() const { return dir / "wc home"; }
    void addExport(int conference, const std::string& bytes) {
        std::filesystem::create_directories(home() + "/export");
        writeFile(home() + "/export/conf" + std::to_string(conference) + ".txt", bytes);
    }
    // The parameters are everything behind "/MSGS;", semicolons included, so a test can pass a
    // malformed set as easily as a good one.
    testhost::RunResult run(const std::string& parameters, long fileSizeLimit = -1, bool link = false) {
        testhost::RunOptions options;
        options.workDir = dir.path();
        options.pathPrepend = {testhost::kToolsFolder};
        options.fileSizeLimit = fileSizeLimit;
        if (link) options.environment.push_back(testhost::kLinkExport);
        return runZantex({"/MSGS;" + parameters}, options);
    }
    // Sorted because the iterator gives no fixed order, and two listings are compared as a whole.
    // It holds names only, so changed contents need a check of their own.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir dir;
};

TEST_F(MsgsRun, ConferenceBecomesAByteExactBase) {
    // 131 characters, four more than the 127 after which the expected text has a line end. With
    // its \xE3 marks and the empty line that follows, the text is 127 + 1 + 4 + 1 + 1 = 134 bytes,
    // hence two text blocks and a block count of 3.
    const std::string longLine = std::string(127, 'L') + "tail";
    addExport(3, exportText({
                     {{"alice smith", "Bob", "hi there", "5", "0", "01/02/93", "10:20:30", "PUBLIC", "Y", "N"},
                      {"Line one", "Line two"}},
                     {{"Carl", "dora", "secret", "  300", "5", "1/2", "7", "PRIVATE", "Y", "Y"}, {longLine, ""}},
                     {{"eve", "all", "lower", "-2", "-1", "12-31-99", "23:59", "public", "N", "y"}, {"x"}},
                 }));
    const auto result = run(home() + ";3;base.msg");
    // The count shown ends one above the number of messages: 4 for three records.
    EXPECT_EQ(result.out, kBanner + "Processing . . . 4\nFinished!\n\n");
    EXPECT_EQ(result.exitCode, 0);
    // The short and odd values show the fixed positions at work. "01/02/93" and "1/2" both get a
    // dash at the third and sixth place, so "1/2" turns into "1/-  -  ", and "10:20:30" is cut to
    // five characters. Case matters in the flags: lower-case "public" does not give the blank
    // status of "PUBLIC", and lower-case "y" leaves eMark blank.
    const std::vector<Expected> messages = {
        {' ', 5, 0, 2, "01-02-93", "10:20", "ALICE SMITH", "BOB", "HI THERE", ' ', ' ', "Line one\xE3Line two\xE3"},
        {'+', 300, 5, 3, "1/-  -  ", "7", "CARL", "DORA", "SECRET", 'R', 'E',
         std::string(127, 'L') + "\xE3tail\xE3\xE3"},
        {'*', -2, -1, 2, "12-31-99", "23:59", "EVE", "ALL", "LOWER", ' ', ' ', "x\xE3"},
    };
    // High and low are the extremes, not the first and last message: 300 stands in the middle, and
    // -2 checks that negative numbers count.
    expectBase(readFile(dir / "base.msg"), baseHeader(300, -2, 3), messages);
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
}

TEST_F(MsgsRun, SampleConferenceThroughMkexport) {
    std::filesystem::create_directories(home() + "/export");
    ASSERT_TRUE(testhost::makeSampleExport(home() + "/export/conf1.txt"));
    const auto result = run(home() + ";1;base.msg");
    EXPECT_EQ(result.out, kBanner + "Processing . . . 13\nFinished!\n\n");
    const std::string base = readFile(dir / "base.msg");
    ASSERT_GE(base.size(), 128u);
    EXPECT_EQ(base.substr(0, 16), mbf(15) + mbf(1) + mbf(12) + mbf(0));
    // Walk the chain of messages by their block counts.
    std::vector<std::string> numbers;
    std::string statuses;
    size_t at = 128;
    while (at + 128 <= base.size()) {
        numbers.push_back(base.substr(at + 1, 4));
        statuses += base[at];
        // The cast keeps a count above 127 from turning negative where char is signed.
        at += 128u * static_cast<uint8_t>(base[at + 9]);
    }
    // Equality means the last message ends exactly at the end of the file; a count too large would
    // carry the position past it.
    EXPECT_EQ(at, base.size());
    std::vector<std::string> want;
    // The order is part of the check: 12 stands between 4 and 7, and 5 after 15, so the base is
    // not sorted by number.
    for (int n : {1, 2, 3, 4, 12, 7, 9, 10, 11, 15, 5, 14}) want.push_back(mbf(n));
    EXPECT_EQ(numbers, want);
    // One character per message in the order above: 3 and 11 have '*', 4 and 15 have '+'.
    EXPECT_EQ(statuses, "  *+    *+  ");
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
    EXPECT_TRUE(testhost::exists(home() + "/export/conf1.txt"));
}

TEST_F(MsgsRun, EmptyExportGivesTheBareHeaderBlock) {
    addExport(0, "");
    const auto result = run(home() + ";zero;base.msg");  // no digits: conference 0
    EXPECT_EQ(result.out, kBanner + "Processing . . . 1\nFinished!\n\n");
    // With no message to lower it, the low number is stored as 99999999, which sets a finished
    // empty base apart from kCreatedHeader.
    EXPECT_EQ(readFile(dir / "base.msg"), baseHeader(0, 99999999, 0));
    // The bytes are worked out by hand, independent of toMbfSingle. 99999999 needs 27 bits, so the
    // exponent is 128 + 27 = 0x9B. The top 24 bits are 0xBEBC1F, cut and not rounded; the leading
    // one is implied and its place holds the sign, which leaves 3E BC 1F, lowest byte first.
    EXPECT_EQ(readFile(dir / "base.msg").substr(4, 4), "\x1F\xBC\x3E\x9B");
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
}

// An export that ends inside a record still converts what it holds, with the counts stored,
// but standard error says where it was cut, and a script sees a failure.
TEST_F(MsgsRun, ExportEndingInsideAMessageIsSaid) {
    const std::string whole = exportText({{{"a", "b", "c", "1", "0", "d", "t", "PUBLIC", "N", "N"}, {"one"}},
                                          {{"a", "b", "c", "2", "0", "d", "t", "PUBLIC", "N", "N"}, {"two"}}});
    struct Case {
        const char* what;
        std::string tail;
        const char* out;
        // Messages in the base afterwards. The records are numbered from 1, so this is also the
        // high number. A record cut in its text is stored (3), one cut in its field lines is not
        // (2).
        int32_t written;
    } cases[] = {
        {"in its text", "a\r\nb\r\nc\r\n3\r\n0\r\nd\r\nt\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nthree\r\nfo", "4", 3},
        {"in its field lines", "a\r\nb\r\nc\r\n3\r\n", "3", 2},
    };
    // Sets up its own options because run() cannot pass the strict exit variable, under which a
    // cut export is expected to give exit code 2 and a whole one 0.
    const auto strictRun = [&](const std::string& exported) {
        // An existing target is refused, so the base of the previous case has to go first.
        std::filesystem::remove(dir / "base.msg");
        addExport(1, exported);
        testhost::RunOptions options;
        options.workDir = dir.path();
        options.pathPrepend = {testhost::kToolsFolder};
        options.environment = {"ZANTEX_STRICT_EXIT=1"};
        return runZantex({"/MSGS;" + home() + ";1;base.msg"}, options);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = strictRun(whole + c.tail);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, kBanner + "Processing . . . " + c.out + "\nFinished!\n\n");
        EXPECT_NE(result.err.find("zantex: utimsgs.txt ends inside message 3; its text may be cut\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(readFile(dir / "base.msg").substr(0, 128), baseHeader(c.written, 1, c.written));
    }
    // The same export without its cut record ends cleanly.
    const auto clean = strictRun(whole);
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.err.find("ends inside"), std::string::npos) << clean.err;
}

TEST_F(MsgsRun, OnlyTheNumberReachesTheCommandLine) {
    addExport(7, exportText({{{"a", "b", "c", "70", "0", "d", "t", "PUBLIC", "N", "N"}, {"seven"}}}));
    // If the text behind the 7 reached a shell, the touch would leave a file in the working
    // directory.
    const auto result = run(home() + ";7$(touch pwned);base.msg");
    EXPECT_EQ(result.out, kBanner + "Processing . . . 2\nFinished!\n\n");
    EXPECT_FALSE(testhost::exists(dir / "pwned"));
    EXPECT_EQ(readFile(dir / "base.msg").size(), 128u * 3);
}

TEST_F(MsgsRun, RefusalsLeaveNothingBehind) {
    std::filesystem::create_directories(home());
    writeFile(dir / "taken.msg", "old contents");
    std::filesystem::create_directories(dir / "adir");
    struct Case {
        std::string parameters;
        std::string message;
    };
    const std::string h = home();
    // The first six are errors of form and echo all the parameters; the last three concern files
    // and echo only the path at fault. A directory as target is refused just like a file.
    const std::vector<Case> cases = {
        {h + ";1", "Invalid parameters passed to MSGS switch...\n(" + h + ";1)\n"},
        {"", "Invalid parameters passed to MSGS switch...\n()\n"},
        {";1;base.msg", "Invalid parameters passed to MSGS switch...\n(;1;base.msg)\n"},
        {h + ";;base.msg", "Invalid parameters passed to MSGS switch...\n(" + h + ";;base.msg)\n"},
        {h + ";1;", "Invalid parameters passed to MSGS switch...\n(" + h + ";1;)\n"},
        {h + ";70000;base.msg", "Invalid parameters passed to MSGS switch...\n(" + h + ";70000;base.msg)\n"},
        {"not-there;1;base.msg", "(not-there) doesn't exist, conversion aborted...\n"},
        {h + ";1;taken.msg", "(taken.msg) already exists, conversion aborted...\n"},
        {h + ";1;adir", "(adir) already exists, conversion aborted...\n"},
    };
    // Taken once after the setup, so anything a case leaves behind also fails the cases after it.
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        const auto result = run(c.parameters);
        EXPECT_EQ(result.out, kBanner + c.message);
        EXPECT_EQ(result.err, "");  // the export tool never ran
        EXPECT_EQ(listing(), before);
    }
    EXPECT_EQ(readFile(dir / "taken.msg"), "old contents");
}

TEST_F(MsgsRun, NoExportFileLeavesTheInitialBase) {
    // A home whose parent is missing passes the test; the tool then finds nothing to export.
    for (const std::string& homeDir : {std::string("no-parent/wc"), home()}) {
        SCOPED_TRACE(homeDir);
        // The first pass leaves a base, which would make the second be refused as existing.
        std::filesystem::remove(dir / "base.msg");
        std::filesystem::create_directories(home());
        const auto result = run(homeDir + ";4;base.msg");
        EXPECT_EQ(result.out, kBanner + "Unable to initialize file...\n");
        // The base is created before the export is opened, so it stays behind with its initial
        // header.
        EXPECT_EQ(readFile(dir / "base.msg"), kCreatedHeader);
        EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
        EXPECT_FALSE(testhost::exists(dir / "no-parent"));
    }
}

TEST_F(MsgsRun, FileSizeLimitStopsTheRunWithTheHeaderAsCreated) {
    const Record r{{"a", "b", "c", "1", "0", "d", "t", "PUBLIC", "N", "N"}, {"text"}};
    addExport(5, exportText({r, r, r}));
    // Room for the header block, one message and part of the next.
    const auto result = run(home() + ";5;base.msg", 128 + 256 + 100, true);
    EXPECT_EQ(result.out, kBanner + "Processing . . . 2\n\nUnable to write message...\n");
    const std::string base = readFile(dir / "base.msg");
    ASSERT_EQ(base.size(), 128u + 256 + 100);
    // The header gets its final numbers only after the messages, so a failed write leaves the
    // initial ones.
    EXPECT_EQ(base.substr(0, 128), kCreatedHeader);
    EXPECT_EQ(base.substr(256, 5), "text\xE3");
    // The three records are equal, so the cut second message must match the start of the first.
    EXPECT_EQ(base.substr(384, 100), base.substr(128, 100));  // as much of the next as fitted
    EXPECT_FALSE(testhost::exists(dir / "utimsgs.txt"));
    EXPECT_TRUE(testhost::exists(home() + "/export/conf5.txt"));
}

TEST_F(MsgsRun, SecondSwitchRunsAgainAndExistingTargetIsRefused) {
    addExport(1, exportText({{{"a", "b", "c", "9", "0", "d", "t", "PUBLIC", "N", "N"}, {"one"}}}));
    testhost::RunOptions options;
    options.workDir = dir.path();
    options.pathPrepend = {testhost::kToolsFolder};
    // The lower-case switch is accepted as well. The second run finds a.msg made by the first, and
    // its refusal does not keep the third from running.
    const auto result = runZantex(
        {"/msgs;" + home() + ";1;a.msg", "/MSGS;" + home() + ";1;a.msg", "/MSGS;" + home() + ";1;b.msg"}, options);
    EXPECT_EQ(result.out, kBanner + "Processing . . . 2\nFinished!\n\n" +
                              "(a.msg) already exists, conversion aborted...\n" + "Processing . . . 2\nFinished!\n\n");
    EXPECT_EQ(readFile(dir / "a.msg"), readFile(dir / "b.msg"));
}

}  // namespace
