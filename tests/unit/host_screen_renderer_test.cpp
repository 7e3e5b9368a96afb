/*
 * Draws 80 by 25 pictures through a ScreenRenderer and compares the text it would send to the
 * terminal. The capabilities are readable marks, so an expected string reads as moves, attributes
 * and characters in order. A renderer remembers what it has shown, so successive render() calls in
 * one test build on each other and their order matters, while a new renderer starts with a clear
 * and a full drawing. Variations in the capabilities then show how colours, characters, margins
 * and cursor shapes adapt to the terminal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/screen_renderer.h"

namespace {

using host::ScreenRenderer;
using host::TermCaps;

// Row comes first and both count from 0, so put(10, 3, ...) is answered by a move marked <3,10>.
std::string fakeCup(int row, int col) { return "<" + std::to_string(row) + "," + std::to_string(col) + ">"; }

// A terminal whose control strings are readable marks.
TermCaps fakeCaps(int colors) {
    TermCaps caps;
    caps.sgr0 = "{0}";
    caps.bold = "{B}";
    caps.blink = "{K}";
    caps.reverse = "{R}";
    caps.clear = "{C}";
    caps.civis = "{hide}";
    caps.cnorm = "{show}";
    caps.cvvis = "{vis}";
    caps.cursorUnderline = "{U}";
    caps.cursorBlock = "{L}";
    caps.cursorReset = "{Se}";
    caps.colors = colors;
    // Colours the terminal lacks keep empty strings: with 8 colours the bright foregrounds 8 to 15
    // are missing, and with 0 there are no colour strings at all.
    for (int i = 0; i < 16 && i < colors; ++i) caps.setaf[i] = "{f" + std::to_string(i) + "}";
    for (int i = 0; i < 8 && i < colors; ++i) caps.setab[i] = "{b" + std::to_string(i) + "}";
    caps.cursorAddress = fakeCup;
    return caps;
}

// A picture in PC text layout: each cell is a character byte followed by its attribute byte.
struct Screen {
    uint8_t cells[plat::kScreenBytes];
    Screen() { plat::fillScreen(cells, ' ', plat::kBlankAttr); }
    // Text running past column 79 continues in the next row; the caller must keep it within the
    // screen.
    void put(int col, int row, const char* text, uint8_t attr) {
        uint8_t* cell = cells + plat::cellOffset(col, row);
        for (size_t i = 0; text[i]; ++i) {
            cell[2 * i] = static_cast<uint8_t>(text[i]);
            cell[2 * i + 1] = attr;
        }
    }
};

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first, since the subtraction would wrap round for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

std::string render(ScreenRenderer& r, const Screen& s, int cols = 80, int rows = 25, uint16_t shape = 0x0607,
                   uint8_t col = 0, uint8_t row = 0) {
    std::string out;
    r.render(s.cells, col, row, shape, cols, rows, out);
    return out;
}

TEST(ScreenRenderer, FirstShowingClearsAndDrawsEveryCellThenOnlyChanges) {
    const TermCaps caps = fakeCaps(256);
    ScreenRenderer r(caps);
    Screen s;
    const std::string first = render(r, s);
    // Searching backwards from position 0 can only match at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(first.rfind("{0}{C}", 0), 0u);
    EXPECT_EQ(count(first, "{f7}{b0}"), 1u);  // one attribute for the whole blank screen
    EXPECT_EQ(count(first, " "), 2000u);
    EXPECT_EQ(render(r, s), "");  // nothing changed: nothing sent

    s.put(10, 3, "A", 0x1E);  // yellow on blue
    // Attribute 0x1E is background 1 and foreground 14, which become ANSI 4 and 11. The closing
    // <0,0> returns the cursor to where the picture has it.
    EXPECT_EQ(render(r, s), "<3,10>{f11}{b4}A<0,0>");
    s.put(10, 3, "AB", 0x1E);  // B is new, A is not
    EXPECT_EQ(render(r, s), "<3,11>B<0,0>");
    s.put(0, 5, "xyz", 0x1F);  // one run, one attribute change, one move
    // 0x1F differs from the last attribute sent, 0x1E, in its foreground only, so the background
    // is not repeated.
    EXPECT_EQ(render(r, s), "<5,0>{f15}xyz<0,0>");
}

// PC colours hold blue in bit 0 and red in bit 2, ANSI the other way round, while green and the
// brightness bit stay put. Brown, 6 or binary 110, becomes 011, ANSI 3; light green, 10, stays 10.
TEST(ScreenRenderer, MapsPcColoursToAnsiOrder) {
    const TermCaps caps = fakeCaps(16);
    const struct {
        uint8_t attr;
        const char* sent;
    } cases[] = {
        {0x01, "{f4}{b0}"},   // blue
        {0x04, "{f1}{b0}"},   // red
        {0x06, "{f3}{b0}"},   // brown: ANSI yellow
        {0x03, "{f6}{b0}"},   // cyan
        {0x08, "{f8}{b0}"},   // dark grey: bright black
        {0x0C, "{f9}{b0}"},   // light red
        {0x70, "{f0}{b7}"},   // black on light grey
        {0x5A, "{f10}{b5}"},  // light green on magenta
    };
    for (const auto& c : cases) {
        ScreenRenderer r(caps);
        Screen s;
        // Attributes sit at the odd offsets, so this colours the whole screen and leaves its
        // characters blank.
        for (int i = 1; i < plat::kScreenBytes; i += 2) s.cells[i] = c.attr;
        EXPECT_EQ(count(render(r, s), std::string("{0}") + c.sent), 1u) << std::hex << int(c.attr);
    }
}

TEST(ScreenRenderer, BoldForBrightOnEightColoursAndBlink) {
    const TermCaps caps = fakeCaps(8);
    ScreenRenderer r(caps);
    Screen s;
    render(r, s);
    s.put(0, 1, "a", 0x0C);
    EXPECT_EQ(render(r, s), "<1,0>{0}{B}{f1}{b0}a<0,0>");
    s.put(1, 1, "b", 0x04);  // bold must go: everything is sent again
    EXPECT_EQ(render(r, s), "<1,1>{0}{f1}{b0}b<0,0>");
    // Bit 7 of the attribute means blink here, not a bright background: 0x87 is blinking light
    // grey on black.
    s.put(2, 1, "c", 0x87);
    EXPECT_EQ(render(r, s), "<1,2>{0}{K}{f7}{b0}c<0,0>");
}

TEST(ScreenRenderer, MonochromeUsesBoldAndReverse) {
    const TermCaps caps = fakeCaps(0);
    ScreenRenderer r(caps);
    Screen s;
    s.put(0, 0, "a", 0x70);
    s.put(1, 0, "b", 0x0F);
    const std::string out = render(r, s);
    EXPECT_NE(out.find("{0}{R}a{0}{B}b"), std::string::npos);
}

TEST(ScreenRenderer, ShowsCodePageCharactersAsUtf8OrAscii) {
    TermCaps caps = fakeCaps(16);
    Screen s;
    // These bytes are a double-line corner, a line and a corner, which come out as +-+ when the
    // terminal has no UTF-8.
    s.put(0, 0, "\xC9\xCD\xBB", 0x07);
    s.cells[6] = 0;  // NUL shows blank
    {
        ScreenRenderer r(caps);
        const std::string out = render(r, s);
        EXPECT_NE(out.find("\u2554\u2550\u2557 "), std::string::npos);
        EXPECT_EQ(out.find('\0'), std::string::npos);
    }
    caps.utf8 = false;
    ScreenRenderer ascii(caps);
    EXPECT_NE(render(ascii, s).find("+-+ "), std::string::npos);
}

TEST(ScreenRenderer, SmallTerminalGetsOnlyWhatFits) {
    const TermCaps caps = fakeCaps(16);
    ScreenRenderer r(caps);
    Screen s;
    for (int row = 0; row < 25; ++row)
        s.put(0, row, "0123456789012345678901234567890123456789012345678901234567890123456789", 0x07);
    // The cursor is asked for at column 60, row 20, outside this terminal of 40 by 10.
    const std::string out = render(r, s, 40, 10, 0x0607, 60, 20);
    int moves = 0;
    // The picture holds only digits and blanks, so each '<' in the output begins a cursor move.
    for (size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
        int row = -1, col = -1;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "<%d,%d>", &row, &col), 2);
        EXPECT_LT(row, 10);
        EXPECT_LT(col, 40);
        ++moves;
    }
    EXPECT_GT(moves, 0);
    EXPECT_TRUE(endsWith(out, "{show}{U}<9,39>"));  // the cursor clipped into the corner
    // No row holds more than 40 characters between two moves.
    EXPECT_EQ(out.find("0123456789012345678901234567890123456789"
                       "0"),
              std::string::npos);
}

TEST(ScreenRenderer, LastCellOfATerminalWithAutoMargins) {
    TermCaps caps = fakeCaps(16);
    caps.autoMargins = true;
    Screen s;
    // This is the bottom right cell, where a terminal that wraps at once after the last column
    // would scroll the whole picture.
    s.put(79, 24, "Z", 0x07);
    {
        ScreenRenderer r(caps);  // no way to switch margins off: the cell is left out
        EXPECT_EQ(render(r, s).find('Z'), std::string::npos);
    }
    caps.rmam = "{-am}";
    caps.smam = "{+am}";
    {
        ScreenRenderer r(caps);
        EXPECT_NE(render(r, s).find("{-am}Z{+am}"), std::string::npos);
    }
    caps.rmam.clear();
    caps.eatNewline = true;  // the terminal holds the cursor at the margin: safe to write
    ScreenRenderer r(caps);
    EXPECT_NE(render(r, s).find("Z"), std::string::npos);
}

TEST(ScreenRenderer, CursorShapesAndPosition) {
    TermCaps caps = fakeCaps(16);
    ScreenRenderer r(caps);
    Screen s;
    const std::string first = render(r, s, 80, 25, 0x0607, 5, 7);
    EXPECT_TRUE(endsWith(first, "{show}{U}<7,5>")) << first.substr(first.size() - 20);
    // Bit 5 of the shape's high byte hides the cursor; the position is unchanged, so no move
    // follows.
    EXPECT_EQ(render(r, s, 80, 25, 0x2000, 5, 7), "{hide}");
    EXPECT_EQ(render(r, s, 80, 25, 0x0307, 6, 7), "{show}{L}<7,6>");  // half block: a block
    EXPECT_EQ(render(r, s, 80, 25, 0x0007, 6, 7), "");                // block: the same look
    EXPECT_EQ(render(r, s, 80, 25, 0x0B0C, 6, 7), "{show}{U}");       // a monochrome underline
    // Without strings for the shapes, a block cursor is asked for through the "very visible"
    // string instead.
    caps.cursorBlock.clear();
    caps.cursorUnderline.clear();
    ScreenRenderer plain(caps);
    const std::string out = render(plain, s, 80, 25, 0x0007, 0, 0);
    EXPECT_TRUE(endsWith(out, "{vis}<0,0>"));
}

// The row is one below the last row that shows anything: text in row 5 puts the cursor in row 6,
// and text in row 24 puts it in row 25 when the terminal has 30 rows.
TEST(ScreenRenderer, FinishPutsTheCursorBelowTheLastUsedRow) {
    const TermCaps caps = fakeCaps(16);
    ScreenRenderer r(caps);
    Screen s;
    s.put(0, 0, "banner", 0x07);
    s.put(3, 5, "last", 0x07);
    render(r, s, 80, 30);
    EXPECT_EQ(r.finishSequence(30), "{0}{Se}{show}<6,0>");  // a shape was set: reset it
    s.put(0, 24, "bottom", 0x07);
    render(r, s, 80, 30, 0x0007);
    EXPECT_EQ(r.finishSequence(30), "{0}{Se}{show}<25,0>");
    render(r, s, 80, 25, 0x0007);
    // With 25 rows there is no row 25 to move to, so the cursor goes to row 24 and the line break
    // scrolls a fresh one in.
    EXPECT_EQ(r.finishSequence(25), "{0}{Se}{show}<24,0>\r\n");
    Screen blank;
    // The odd offset is the attribute of column 3 in row 10. Rendering this picture also replaces
    // the earlier text, so row 24 no longer counts as used.
    blank.cells[2 * (10 * 80 + 3) + 1] = 0x10;  // a blue blank shows: the row counts
    render(r, blank, 80, 25);
    EXPECT_TRUE(endsWith(r.finishSequence(25), "<11,0>"));
}

}  // namespace
