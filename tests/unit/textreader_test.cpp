// The buffered text reader over in-memory files: line ends, fills, Ctrl-Z, limits, buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/textreader.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"

namespace {

struct Expect {
    int16_t result;
    std::string text;  // compared only for results 0 and 1
};

struct ReaderCase {
    const char* name;
    std::string data;
    uint16_t bufferSize;  // forced by refusing larger buffers
    int16_t limit;
    std::vector<Expect> lines;  // -1 closes every list
};

uint16_t largestAllowed = kReaderBufferSize;
bool refuseAbove(uint16_t size) { return size > largestAllowed; }
bool refuseAll(uint16_t) { return true; }

class TextReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Services s;
        s.files = &files;
        plat::install(s);
        largestAllowed = kReaderBufferSize;
        textSetAllocationGate(refuseAbove);
    }
    void TearDown() override {
        textSetAllocationGate(nullptr);
        plat::install(plat::Services{});
    }

    fake::FakeFileServices files;
};

std::string rep(size_t n, char c) { return std::string(n, c); }

const std::string k127 = rep(127, 'a');
const std::string k200 = rep(200, 'b');

// One case a row.
// clang-format off
std::vector<ReaderCase> readerCases() {
    return {
        {"crlf lines", "ab\r\ncd\r\n", 2048, 128, {{0, "ab"}, {0, "cd"}, {-1, ""}}},
        {"last line without line end", "ab\r\ncd", 2048, 128, {{0, "ab"}, {1, "cd"}, {-1, ""}}},
        // 64 bytes fill the first buffer exactly; the line ends with the data.
        {"last line ends at a full fill", "ab\r\n" + rep(60, 'x'), 64, 128,
         {{0, "ab"}, {1, rep(60, 'x')}, {-1, ""}}},
        {"data after ctrl-z never returned", "ab\r\ncd\x1A" "ef\r\n", 2048, 128,
         {{0, "ab"}, {1, "cd"}, {-1, ""}}},
        {"ctrl-z first byte of a fill", "ab\r\n" + rep(58, 'x') + "\r\n\x1Arest\r\n", 64, 128,
         {{0, "ab"}, {0, rep(58, 'x')}, {1, ""}, {-1, ""}}},
        {"127 characters then their line end", k127 + "\r\ny\r\n", 2048, 128,
         {{0, k127}, {0, ""}, {0, "y"}, {-1, ""}}},
        {"127 characters across fills", k127 + "\r\n", 64, 128, {{0, k127}, {0, ""}, {-1, ""}}},
        {"200 characters, line end in the buffer", k200 + "\r\nz\r\n", 2048, 128,
         {{0, rep(127, 'b')}, {0, rep(73, 'b')}, {0, "z"}, {-1, ""}}},
        // The line end lies beyond the fills that make up the first 127 characters: the cut
        // piece still comes back with 0, so a caller does not take it for the end of the data.
        {"200 characters, line end not yet read", k200 + "\r\nz\r\n", 64, 128,
         {{0, rep(127, 'b')}, {0, rep(73, 'b')}, {0, "z"}, {-1, ""}}},
        {"cut at the limit, data ends at the cut", k127, 2048, 128, {{1, k127}, {-1, ""}}},
        {"cut at the limit, data ends at a full fill", rep(128, 'c'), 64, 65,
         {{0, rep(64, 'c')}, {1, rep(64, 'c')}, {-1, ""}}},
        {"long last line without line end", k200, 2048, 128, {{0, rep(127, 'b')}, {1, rep(73, 'b')}, {-1, ""}}},
        {"cr last byte of a fill, lf first of the next", rep(63, 'p') + "\r\nz\r\n", 64, 128,
         {{0, rep(63, 'p')}, {0, "z"}, {-1, ""}}},
        {"line feeds inside a line stay", "a\nb\r\n", 2048, 128, {{0, "a\nb"}, {-1, ""}}},
        {"line feed at the start of unread data dropped", "\nab\r\n\ncd\r\n", 2048, 128,
         {{0, "ab"}, {0, "cd"}, {-1, ""}}},
        {"lone carriage return takes the byte after it", "ab\rcd\r\n", 2048, 128, {{0, "ab"}, {0, "d"}, {-1, ""}}},
        {"empty lines", "\r\n\r\nx\r\n", 2048, 128, {{0, ""}, {0, ""}, {0, "x"}, {-1, ""}}},
        {"zero-byte file", "", 2048, 128, {{-1, ""}}},
        {"line across three small fills", rep(150, 'q') + "\r\n", 64, 200, {{0, rep(150, 'q')}, {-1, ""}}},
        // A zero byte ends the line as a C string, wherever the fills fall around it.
        {"zero byte inside a line", std::string("ab\0cd\r\nef\r\n", 11), 2048, 128, {{0, "ab"}, {0, "ef"}, {-1, ""}}},
        {"zero byte in a fill, the line ends in the next", "ab\r\n" + rep(56, 'x') + std::string(1, '\0') + "yyyzz\r\n", 64, 128,
         {{0, "ab"}, {0, rep(56, 'x')}, {-1, ""}}},
        {"zero byte only in the next fill's piece of the line", "ab\r\n" + rep(60, 'x') + std::string("yy\0zz\r\n", 7), 64,
         128, {{0, "ab"}, {0, rep(60, 'x') + "yy"}, {-1, ""}}},
        {"zero byte in the fill after a clean one", rep(62, 'p') + "\r\n" + std::string("a\0b\r\nc\r\n", 8), 64, 128,
         {{0, rep(62, 'p')}, {0, "a"}, {0, "c"}, {-1, ""}}},
        {"zero byte in a cut piece", rep(100, 'r') + std::string(1, '\0') + rep(99, 'r') + "\r\n", 2048, 128,
         {{0, rep(100, 'r')}, {0, rep(73, 'r')}, {-1, ""}}},
    };
}
// clang-format on

TEST_F(TextReaderTest, LinesAsTheReaderHandsThemOut) {
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        files.addFile("in.txt", c.data);
        largestAllowed = c.bufferSize;
        TextReader reader;
        ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
        ASSERT_EQ(reader.bufferSize, c.bufferSize);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            std::vector<char> line(static_cast<size_t>(c.limit), '\x7F');
            uint16_t length = 0xFFFF;
            const int16_t result = textReadLine(line.data(), c.limit, &reader, &length);
            ASSERT_EQ(result, c.lines[i].result);
            if (result >= 0) {
                EXPECT_EQ(std::string(line.data()), c.lines[i].text);
                EXPECT_EQ(length, std::strlen(line.data()));
            }
        }
        // Once the data has ended, it stays ended without further reads.
        const int reads = files.callCount(fake::FileOp::Read);
        char line[128];
        EXPECT_EQ(textReadLine(line, 128, &reader), -1);
        EXPECT_EQ(files.callCount(fake::FileOp::Read), reads);
        EXPECT_EQ(textClose(&reader), 0);
    }
    EXPECT_EQ(files.openHandleCount(), 0);
}

// Lines of every length up to three pieces of sixteen bytes, starting at every place in a fill,
// under limits below, at and above their lengths: each comes back as its pieces of limit - 1
// characters, and no byte of the line behind its zero byte is written.
TEST_F(TextReaderTest, EveryLineLengthAtEveryPlaceLeavesTheBytesBehindItsEnd) {
    std::string data;
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 48; ++length) {
        for (size_t shift = 0; shift < 16; shift += 5) {
            lengths.push_back(length);
            for (size_t i = 0; i < length; ++i) data += static_cast<char>('A' + (length + i + shift) % 26);
            data += "\r\n";
        }
    }
    for (const uint16_t bufferSize : {uint16_t{64}, uint16_t{2048}}) {
        for (const int16_t limit :
             {int16_t{2}, int16_t{9}, int16_t{17}, int16_t{18}, int16_t{33}, int16_t{49}, int16_t{128}}) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize) + ", limit " + std::to_string(limit));
            files.addFile("in.txt", data);
            largestAllowed = bufferSize;
            TextReader reader;
            ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
            const auto room = static_cast<size_t>(limit - 1);
            size_t at = 0;
            for (const size_t length : lengths) {
                // Pieces of room characters, then the rest (empty when the line fills its pieces).
                for (size_t done = 0;; done += room) {
                    const std::string want = data.substr(at + done, std::min(room, length - done));
                    std::vector<char> line(static_cast<size_t>(limit) + 16, '\x7F');
                    uint16_t handed = 0xFFFF;
                    ASSERT_EQ(textReadLine(line.data(), limit, &reader, &handed), 0) << "line at " << at;
                    ASSERT_EQ(std::string(line.data()), want) << "line at " << at;
                    ASSERT_EQ(handed, want.size());
                    for (size_t i = want.size() + 1; i < line.size(); ++i)
                        ASSERT_EQ(line[i], '\x7F') << "byte " << i << " behind the line at " << at;
                    if (length - done < room) break;
                }
                at += length + 2;
            }
            char line[128];
            EXPECT_EQ(textReadLine(line, 128, &reader), -1);
            textClose(&reader);
        }
    }
    EXPECT_EQ(files.openHandleCount(), 0);
}

// A line is taken in place only when it lies whole in the fill, starts on no line feed, ends
// within the limit and its fill holds no zero byte; the others are left to textReadLine, and
// either way the lines are the ones it hands out.
TEST_F(TextReaderTest, LinesTakenInPlaceOnlyWhereTheyLieWhole) {
    struct Step {
        bool taken;
        std::string text;
    };
    struct Case {
        const char* name;
        std::string data;
        uint16_t bufferSize;
        int16_t limit;
        std::vector<Step> steps;
    };
    // The first line of each makes the first fill, so it is read.
    const std::vector<Case> cases = {
        {"line feed first, line end at the limit",
         "ab\r\n\nlf\r\n123456789\r\nx\r\n",
         2048,
         10,
         {{false, "ab"}, {false, "lf"}, {false, "123456789"}, {true, ""}, {true, "x"}}},
        {"a fill used up",
         "o\r\n" + rep(59, 'p') + "\r\nq\r\nr\r\n",
         64,
         128,
         {{false, "o"}, {true, rep(59, 'p')}, {false, "q"}, {true, "r"}}},
        {"line end last byte of a fill",
         "d\r\n" + rep(60, 'e') + "\r\nf\r\n",
         64,
         128,
         {{false, "d"}, {true, rep(60, 'e')}, {false, "f"}}},
        {"line end beyond the fill", "h\r\n" + rep(61, 'g') + "\r\n", 64, 128, {{false, "h"}, {false, rep(61, 'g')}}},
        {"zero byte in the fill", std::string("a\0b\r\nc\r\n", 8), 2048, 128, {{false, "a"}, {false, "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.addFile("in.txt", c.data);
        largestAllowed = c.bufferSize;
        TextReader reader;
        ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
        TextTaker taker(&reader);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.text);
            std::vector<uint8_t> copied(static_cast<size_t>(c.limit) + kReaderPiece, 0);
            const uint8_t* chars = nullptr;
            const int32_t taken = taker.take(c.limit, &chars, copied.data());
            ASSERT_EQ(taken >= 0, step.taken);
            if (taken >= 0) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(taken)), step.text);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(copied.data()), static_cast<size_t>(taken)),
                          step.text);
                continue;
            }
            std::vector<char> line(static_cast<size_t>(c.limit));
            taker.handBack();
            EXPECT_EQ(textReadLine(line.data(), c.limit, &reader), 0);
            taker.pickUp();
            EXPECT_EQ(std::string(line.data()), step.text);
        }
        const uint8_t* chars = nullptr;
        EXPECT_EQ(taker.take(c.limit, &chars), -1);
        taker.handBack();
        char end[128];
        EXPECT_EQ(textReadLine(end, 128, &reader), -1);
        textClose(&reader);
    }
}

TEST_F(TextReaderTest, EveryFillIsOneReadOfTheWholeBuffer) {
    files.addFile("in.txt", rep(5000, 'x'));
    TextReader reader;
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    char line[128];
    int pieces = 0;
    while (textReadLine(line, 128, &reader) >= 0) ++pieces;
    EXPECT_EQ(pieces, 40);  // 39 whole pieces of 127 and the last 47 characters
    std::vector<uint32_t> counts;
    for (const fake::FileCall& call : files.calls()) {
        if (call.op == fake::FileOp::Read) counts.push_back(call.count);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{2048, 2048, 2048}));
    textClose(&reader);
}

TEST_F(TextReaderTest, BufferHalvesDownToSixtyFourWhenMemoryIsShort) {
    files.addFile("in.txt", "line\r\n");
    for (uint16_t allowed : {uint16_t{1024}, uint16_t{256}, uint16_t{64}}) {
        largestAllowed = allowed;
        TextReader reader;
        ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
        EXPECT_EQ(reader.bufferSize, allowed);
        char line[128];
        EXPECT_EQ(textReadLine(line, 128, &reader), 0);
        EXPECT_STREQ(line, "line");
        textClose(&reader);
    }
}

TEST_F(TextReaderTest, NoMemoryClosesTheFileAndCloseTouchesNothing) {
    files.addFile("in.txt", "line\r\n");
    textSetAllocationGate(refuseAll);
    TextReader reader;
    EXPECT_EQ(textOpen("in.txt", 0x40, &reader), -1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeNoReaderMemory);
    EXPECT_EQ(files.openHandleCount(), 0);
    const size_t calls = files.calls().size();
    EXPECT_EQ(textClose(&reader), 0);
    EXPECT_EQ(files.calls().size(), calls);
}

TEST_F(TextReaderTest, HandlesBeyondTwentyGetABufferEntry) {
    files.addFile("in.txt", "far\r\n");
    files.setFirstHandle(3000);
    TextReader reader;
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    EXPECT_EQ(reader.handle, 3000);
    EXPECT_EQ(readerBuffers().get(3000), reader.buffer);
    char line[128];
    EXPECT_EQ(textReadLine(line, 128, &reader), 0);
    EXPECT_STREQ(line, "far");
    textClose(&reader);
    EXPECT_EQ(readerBuffers().get(3000), nullptr);
    EXPECT_FALSE(files.isOpen(3000));
}

TEST_F(TextReaderTest, HandleZeroIsClosedLikeAnyOther) {
    files.addFile("in.txt", "zero\r\n");
    files.setFirstHandle(0);
    TextReader reader;
    ASSERT_EQ(textOpen("in.txt", 0x40, &reader), 0);
    ASSERT_EQ(reader.handle, 0);
    textClose(&reader);
    EXPECT_FALSE(files.isOpen(0));
    EXPECT_EQ(readerBuffers().get(0), nullptr);
    EXPECT_EQ(files.openHandleCount(), 0);
}

TEST_F(TextReaderTest, OpenKindsFollowTheFlags) {
    // Write access to a missing file: the plain open fails and the file is created.
    TextReader created;
    ASSERT_EQ(textOpen("new.txt", 0x41, &created), 0);
    EXPECT_TRUE(files.exists("new.txt"));
    EXPECT_EQ(created.flags, 0x01);
    textClose(&created);

    // Create: an existing file is emptied. Append: positioned at the end, before its Ctrl-Z.
    files.addFile("full.txt", "old\r\n");
    TextReader fresh;
    ASSERT_EQ(textOpen("full.txt", 0x0A, &fresh), 0);
    EXPECT_EQ(files.text("full.txt"), "");
    textClose(&fresh);
    files.addFile("log.txt", "abc\x1A");
    TextReader appended;
    ASSERT_EQ(textOpen("log.txt", 0x06, &appended), 0);
    EXPECT_EQ(files.text("log.txt"), "abc");
    char end[128];
    EXPECT_EQ(textReadLine(end, 128, &appended), -1);
    textClose(&appended);

    // Duplicate: the name is not used; the new handle reads the same file.
    files.addFile("in.txt", "dup\r\n");
    TextReader first;
    ASSERT_EQ(textOpen("in.txt", 0x40, &first), 0);
    TextReader second;
    second.handle = first.handle;
    ASSERT_EQ(textOpen(nullptr, 0x140, &second), 0);
    EXPECT_NE(second.handle, first.handle);
    char line[128];
    EXPECT_EQ(textReadLine(line, 128, &second), 0);
    EXPECT_STREQ(line, "dup");
    textClose(&second);
    textClose(&first);
    EXPECT_EQ(files.openHandleCount(), 0);
}

TEST_F(TextReaderTest, CloseOfAClearedRecordChangesNothing) {
    TextReader reader;
    reader.bufferSize = 77;
    const size_t calls = files.calls().size();
    EXPECT_EQ(textClose(&reader), 0);
    EXPECT_EQ(reader.bufferSize, 77);
    EXPECT_EQ(files.calls().size(), calls);
}

}  // namespace
