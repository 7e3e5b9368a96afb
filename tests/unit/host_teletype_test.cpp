#include <gtest/gtest.h>

#include <string>

#include "platform/host/emulated_video.h"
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

}  // namespace
