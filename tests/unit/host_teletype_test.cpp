#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/emulated_video.h"
#include "platform/host/line_view.h"
#include "platform/host/teletype_stream.h"

namespace {

int presents = 0;
void countPresent() { ++presents; }

std::string rowText(host::EmulatedVideo& v, int row) {
    std::string text;
    for (int col = 0; col < 80; ++col) text += static_cast<char>(v.cells()[2 * (row * 80 + col)]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void put(host::TeletypeStream& t, const std::string& text) { t.write(text.data(), text.size()); }

TEST(TeletypeStream, WritesInLightGreyWithLineControls) {
    host::EmulatedVideo v;
    v.clearWindow(0x1F, 0, 0, 24, 79);
    host::TeletypeStream t(v, nullptr, nullptr);
    t.moveCursor(0, 2);
    put(t, "Processing . . . 12\r13\nab\bX");
    EXPECT_EQ(rowText(v, 2), "13ocessing . . . 12");
    EXPECT_EQ(rowText(v, 3), "aX");
    EXPECT_EQ(v.cells()[2 * (2 * 80) + 1], 0x07);
    EXPECT_EQ(v.cells()[2 * (2 * 80 + 30) + 1], 0x1F);  // untouched cells keep theirs
    EXPECT_EQ(t.column(), 2);
    EXPECT_EQ(t.row(), 3);
    put(t, "\r\b\b");  // backspace stops at column 0
    EXPECT_EQ(t.column(), 0);
}

TEST(TeletypeStream, WrapsAtColumn80AndScrollsPastTheBottomRow) {
    host::EmulatedVideo v;
    host::TeletypeStream t(v, nullptr, nullptr);
    put(t, "top\n");
    t.moveCursor(75, 23);
    put(t, "abcdefgh");  // five on row 23, the rest on row 24
    EXPECT_EQ(rowText(v, 23).substr(75), "abcde");
    EXPECT_EQ(rowText(v, 24), "fgh");
    EXPECT_EQ(t.row(), 24);
    put(t, "\nnew");
    EXPECT_EQ(rowText(v, 0), "");  // "top" scrolled away
    EXPECT_EQ(rowText(v, 22).substr(75), "abcde");
    EXPECT_EQ(rowText(v, 23), "fgh");
    EXPECT_EQ(rowText(v, 24), "new");
    EXPECT_EQ(t.row(), 24);
    EXPECT_EQ(t.column(), 3);
    t.moveCursor(79, 24);
    put(t, "!");  // the last cell: the cursor goes to a fresh bottom row
    EXPECT_EQ(rowText(v, 23).back(), '!');
    EXPECT_EQ(t.column(), 0);
    EXPECT_EQ(t.row(), 24);
}

TEST(TeletypeStream, ClearScreenBlanksHomesAndFlushPresents) {
    host::EmulatedVideo v;
    presents = 0;
    host::TeletypeStream t(v, nullptr, countPresent);
    v.clearWindow(0x4E, 0, 0, 24, 79);
    put(t, "x");
    t.clearScreen();
    for (int i = 0; i < 4000; i += 2) {
        ASSERT_EQ(v.cells()[i], ' ');
        ASSERT_EQ(v.cells()[i + 1], 0x07);
    }
    EXPECT_EQ(t.column(), 0);
    EXPECT_EQ(t.row(), 0);
    EXPECT_EQ(presents, 0);
    t.flush();
    EXPECT_EQ(presents, 1);
}

// Host text is UTF-8: one character, one cell; code page 437's where it has one, the stand-in
// square where not; a byte that is not UTF-8 (a lone lead byte, a stray continuation byte, an
// overlong form) is a cell of its own, as it came.
TEST(TeletypeStream, HostTextTakesOneCellPerCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::string cells;
    };
    const Case cases[] = {
        {"code page 437 characters", "n\xc3\xb6pe \xe2\x95\x94\xe2\x98\xba", "n\x94pe \xc9\x01"},
        {"no cell: the stand-in", "\xe2\x82\xac\xf0\x9f\x98\x80!", "\xfe\xfe!"},
        {"not UTF-8: as it came", "\xff\x80\xc3(\xc0\xaf", "\xff\x80\xc3(\xc0\xaf"},
    };
    for (const Case& c : cases) {
        host::EmulatedVideo v;
        host::TeletypeStream t(v, nullptr, nullptr);
        put(t, c.text);
        EXPECT_EQ(rowText(v, 0), c.cells) << c.name;
        EXPECT_EQ(t.column(), c.cells.size()) << c.name;
    }
}

// A count drawn by showCount leaves the cells, the cursor and the small terminal's line as the
// cursor move and the write it stands for do, also where its digits reach the last column and
// wrap, on the bottom row.
TEST(TeletypeStream, CountDrawsAsTheMoveAndTheWriteItStandsFor) {
    struct Case {
        uint8_t column, row;
        const char* before;  // on the row already
        const char* digits;
    };
    const Case cases[] = {
        {17, 3, "Processing . . . 99", "100"},
        {17, 3, "Processing . . . 1234", "1235"},
        {74, 10, "", "12345"},   // ends in column 78, the cursor in 79
        {75, 10, "", "12345"},   // the last digit in column 79: the line wraps
        {76, 24, "", "987654"},  // wraps at the bottom row: the screen scrolls
    };
    for (const Case& c : cases) {
        host::EmulatedVideo viaWrite, viaCount;
        host::LineView linesWrite, linesCount;
        linesWrite.setShowing(true, "<el>");
        linesCount.setShowing(true, "<el>");
        host::TeletypeStream byWrite(viaWrite, nullptr, nullptr), byCount(viaCount, nullptr, nullptr);
        byWrite.setLineView(&linesWrite);
        byCount.setLineView(&linesCount);
        plat::CountText count;
        count.column = c.column;
        count.length = static_cast<uint8_t>(std::string(c.digits).size());
        std::copy(c.digits, c.digits + count.length, count.digits);
        for (host::TeletypeStream* t : {&byWrite, &byCount}) {
            t->moveCursor(0, c.row);
            put(*t, c.before);
        }
        byWrite.moveCursor(c.column, byWrite.row());
        put(byWrite, c.digits);
        byCount.showCount(count);
        EXPECT_EQ(std::memcmp(viaWrite.cells(), viaCount.cells(), plat::kScreenBytes), 0) << c.column << c.digits;
        EXPECT_EQ(byCount.column(), byWrite.column()) << c.column << c.digits;
        EXPECT_EQ(byCount.row(), byWrite.row()) << c.column << c.digits;
        std::string sentWrite, sentCount;
        linesWrite.take(sentWrite);
        linesCount.take(sentCount);
        EXPECT_EQ(sentCount, sentWrite) << c.column << c.digits;
        EXPECT_FALSE(count.held);
    }
}

}  // namespace
