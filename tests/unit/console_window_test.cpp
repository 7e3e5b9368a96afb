/*
 * Draws boxes, windows, fills and text on a fake text console and reads its video cells back. The
 * fixture starts the screen code and covers all 80 by 25 cells with a pattern that depends on the
 * position; a test then draws, checks the cells it expects and counts changed cells elsewhere.
 * Loops over cases repaint the pattern first, so that the last case's drawing is not counted
 * again. The last test makes its own console, because the display type has to be set before the
 * screen code starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/window.h"
#include "tests/support/fake_console.h"

namespace {

class WindowTest : public testing::Test {
protected:
    // The pattern goes on last, so a test starts from it whatever scrInit left in the cells.
    void SetUp() override {
        scrInit();
        paintBackground();
    }
    // Every cell different, so a lost or misplaced cell shows.
    void paintBackground() {
        for (int cell = 0; cell < 2000; ++cell) {
            // A cell is two bytes, character then attribute: cell 27 gets 'B' (27 % 26 = 1) and
            // attribute 6 (27 % 7). Attributes stay within 0..6, so a cell drawn with a higher one
            // counts as changed even when its character happens to match.
            fc.video.cells()[2 * cell] = static_cast<uint8_t>('A' + cell % 26);
            fc.video.cells()[2 * cell + 1] = static_cast<uint8_t>(cell % 7);
        }
    }
    bool isBackground(int col, int row) const {
        // Repeats the formulas of paintBackground, so the two have to change together.
        int cell = row * 80 + col;
        return fc.video.cells()[2 * cell] == 'A' + cell % 26 && fc.video.cells()[2 * cell + 1] == cell % 7;
    }
    // Cells outside the rectangle that are no longer background.
    int touchedOutside(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                // All four edges belong to the rectangle. With 0, 0, -1, -1 no cell is inside, so
                // the result is the number of changed cells on the whole screen.
                bool inside = col >= left && col <= right && row >= top && row <= bottom;
                if (!inside && !isBackground(col, row)) ++n;
            }
        return n;
    }
    fake::FakeConsole fc;
};

TEST_F(WindowTest, BoxDrawsEachStyleOnTheOutermostCellsOnly) {
    struct Style {
        uint8_t style;
        uint8_t vertical, horizontal, ul, ur, ll, lr;
    };
    // The codes are line characters of code page 437. The mixed styles take one direction from
    // each plain style: BoxDoubleHoriz has the single vertical B3 and the double horizontal CD,
    // BoxDoubleVert the reverse, and both need corners of their own.
    const Style styles[] = {
        {BoxBlank, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},      {BoxSingle, 0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},
        {BoxDouble, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},     {BoxDoubleHoriz, 0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},
        {BoxDoubleVert, 0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},
    };
    for (const Style& s : styles) {
        paintBackground();
        scrBox(10, 5, 20, 9, 0x1F, s.style);
        SCOPED_TRACE(testing::Message() << "style " << int{s.style});
        EXPECT_EQ(fc.video.charAt(10, 5), s.ul);
        EXPECT_EQ(fc.video.charAt(20, 5), s.ur);
        EXPECT_EQ(fc.video.charAt(10, 9), s.ll);
        EXPECT_EQ(fc.video.charAt(20, 9), s.lr);
        for (int col = 11; col <= 19; ++col) {
            EXPECT_EQ(fc.video.charAt(col, 5), s.horizontal);
            EXPECT_EQ(fc.video.charAt(col, 9), s.horizontal);
        }
        for (int row = 6; row <= 8; ++row) {
            EXPECT_EQ(fc.video.charAt(10, row), s.vertical);
            EXPECT_EQ(fc.video.charAt(20, row), s.vertical);
            EXPECT_EQ(fc.video.attrAt(20, row), 0x1F);
            // The middle keeps the background: scrBox draws a frame and fills nothing.
            for (int col = 11; col <= 19; ++col) EXPECT_TRUE(isBackground(col, row));
        }
        EXPECT_EQ(touchedOutside(10, 5, 20, 9), 0);
    }
}

TEST_F(WindowTest, WindowWithBordersOffIsAPlainFilledRectangle) {
    // With bordersOn at 0 scrBox writes no cell at all, while scrWindow still fills its whole
    // rectangle, including the cells where the frame would stand.
    consoleState().bordersOn = 0;
    scrBox(10, 5, 20, 9, 0x1F, BoxDouble);
    EXPECT_EQ(touchedOutside(0, 0, -1, -1), 0);
    scrWindow(10, 5, 20, 9, 0x1F, BoxDouble);
    for (int row = 5; row <= 9; ++row)
        for (int col = 10; col <= 20; ++col) {
            EXPECT_EQ(fc.video.charAt(col, row), ' ');
            EXPECT_EQ(fc.video.attrAt(col, row), 0x1F);
        }
    EXPECT_EQ(touchedOutside(10, 5, 20, 9), 0);
}

TEST_F(WindowTest, BlankStyleWindowIsIndistinguishableFromItsFill) {
    scrWindow(3, 2, 30, 12, 0x4E, BoxBlank);
    // Attribute and character are compared as one number: 0x4E in the high byte, a space (0x20) in
    // the low one. The blank frame must therefore use the window's own attribute too.
    for (int row = 2; row <= 12; ++row)
        for (int col = 3; col <= 30; ++col)
            ASSERT_EQ(fc.video.attrAt(col, row) << 8 | fc.video.charAt(col, row), 0x4E20);
    EXPECT_EQ(touchedOutside(3, 2, 30, 12), 0);
}

// Degenerate rectangles and unknown styles never write outside the rectangle they name.
TEST_F(WindowTest, RectanglesWithoutRoomAndUnknownStylesStayInside) {
    struct Case {
        uint8_t left, top, right, bottom, style;
        int boxCells;  // cells scrBox writes
    };
    // A box needs at least one cell between its corners in both directions. The smallest one, 3 by
    // 3, writes 9 - 1 = 8 cells; the refused ones write nothing, not even the part that would fit
    // on the screen.
    const Case cases[] = {
        {10, 5, 11, 9, BoxSingle, 0},                                  // no column between the corners
        {10, 5, 20, 6, BoxSingle, 0},                                  // no row between the corners
        {10, 5, 10, 5, BoxSingle, 0},                                  // one cell
        {20, 5, 10, 9, BoxSingle, 0},                                  // right left of left
        {10, 9, 20, 5, BoxSingle, 0},                                  // bottom above top
        {10, 5, 20, 9, 5, 0},                                          // style outside the table
        {10, 5, 20, 9, 0xFF, 0},      {70, 20, 85, 30, BoxSingle, 0},  // past the screen
        {10, 5, 12, 7, BoxDouble, 8},                                  // the smallest box that fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.left} << "," << int{c.top} << "," << int{c.right} << ","
                                        << int{c.bottom} << " style " << int{c.style});
        paintBackground();
        scrBox(c.left, c.top, c.right, c.bottom, 0x1F, c.style);
        // Two cases give their corners in reverse, and touchedOutside finds nothing inside such a
        // rectangle, so the edges are put in order first.
        int l = std::min(c.left, c.right), r = std::max(c.left, c.right);
        int t = std::min(c.top, c.bottom), b = std::max(c.top, c.bottom);
        EXPECT_EQ(touchedOutside(0, 0, -1, -1), c.boxCells);
        paintBackground();
        scrFillRect(c.left, c.top, c.right, c.bottom, 0x1F);
        // For the fill only the cells outside are pinned down; how much of a reversed rectangle it
        // covers is left open here.
        EXPECT_EQ(touchedOutside(l, t, r, b), 0);
        EXPECT_TRUE(fc.video.guardsIntact());
    }
}

TEST_F(WindowTest, FillRectPastTheScreenIsCutBackToIt) {
    // Right and bottom are cut from 200 to 79 and 24. The fill must still reach the last cell of
    // the screen, and the guards show that it did not run on behind it.
    scrFillRect(75, 22, 200, 200, 0x30);
    EXPECT_EQ(fc.video.attrAt(79, 24), 0x30);
    EXPECT_EQ(fc.video.attrAt(75, 22), 0x30);
    EXPECT_EQ(touchedOutside(75, 22, 79, 24), 0);
    EXPECT_TRUE(fc.video.guardsIntact());
}

TEST_F(WindowTest, FullWidthFillEqualsTheSameRectangleRowByRow) {
    scrFillRect(0, 3, 79, 6, 0x5A);
    // Full-width rows lie one after another in video memory, so this fill covers 320 cells in a
    // row. Its result is kept to compare with four fills of one row each, made on a fresh
    // background.
    uint8_t run[plat::kScreenBytes];
    std::memcpy(run, fc.video.cells(), sizeof run);
    paintBackground();
    for (uint8_t row = 3; row <= 6; ++row) scrFillRect(0, row, 79, row, 0x5A);
    EXPECT_EQ(std::memcmp(run, fc.video.cells(), sizeof run), 0);
    EXPECT_EQ(touchedOutside(0, 3, 79, 6), 0);
    // The comparison above would also hold if neither fill wrote anything; the background at this
    // cell is 'W', so a space proves that they did.
    EXPECT_EQ(fc.video.charAt(40, 4), ' ');
}

TEST_F(WindowTest, CentredTextColumns) {
    struct Case {
        const char* text;
        int first;
    };
    // The first column is 39 minus half the length, rounded down: 11 characters give 39 - 5 = 34,
    // and so do 10 characters with 39 - 5.
    const Case cases[] = {{"ABCDEFGHIJK", 34}, {"ABCDEFGHIJ", 34}, {"X", 39}, {"XY", 38}};
    for (const Case& c : cases) {
        paintBackground();
        scrPutCentered(16, c.text, 0x0C);
        int len = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(fc.video.textAt(c.first, 16, len), c.text);
        EXPECT_EQ(touchedOutside(c.first, 16, c.first + len - 1, 16), 0) << c.text;
    }
}

TEST_F(WindowTest, CentredTextOf80OrMoreStartsInTheRowAbove) {
    // Column -2 of row 10 is cell 10 * 80 - 2 = 798, which is column 78 of row 9. The 82
    // characters then end exactly at the last column of row 10.
    std::string text(82, 'w');
    scrPutCentered(10, text.c_str(), 0x0C);  // start column 39 - 41 = -2
    EXPECT_EQ(fc.video.textAt(78, 9, 2), "ww");
    EXPECT_EQ(fc.video.textAt(0, 10, 80), std::string(80, 'w'));
    EXPECT_EQ(touchedOutside(0, 0, -1, -1), 82);
}

TEST_F(WindowTest, PrintAtLeavesTheCursorBehindTheText) {
    scrPrintAt(27, 20, "press any key to continue", 0x07);
    EXPECT_EQ(fc.video.textAt(27, 20, 25), "press any key to continue");
    EXPECT_EQ(touchedOutside(27, 20, 51, 20), 0);
    // The text starts at 27 and is 25 characters long, so the cursor stands at 27 + 25 = 52, one
    // behind the last character.
    EXPECT_EQ(fc.video.cursorCol, 52);
    EXPECT_EQ(fc.video.cursorRow, 20);

    scrPrintAt(13, 20, "Automatic retry in 10 seconds.  Press ESC to cancel.", 0x07);
    EXPECT_EQ(fc.video.cursorCol, 65);

    paintBackground();
    // An empty text writes no cell but still moves the cursor to the given place.
    scrPrintAt(9, 3, "", 0x07);
    EXPECT_EQ(touchedOutside(0, 0, -1, -1), 0);
    EXPECT_EQ(fc.video.cursorCol, 9);
    EXPECT_EQ(fc.video.cursorRow, 3);
}

TEST_F(WindowTest, SaveAndRestoreLeaveNoTraceOfAWindow) {
    uint8_t before[plat::kScreenBytes];
    std::memcpy(before, fc.video.cells(), sizeof before);
    ScreenImage image;
    scrSave(image);
    EXPECT_EQ(std::memcmp(image.bytes, before, sizeof before), 0);
    // Restoring over an unchanged screen must change nothing, which checks the copy in both
    // directions before a window comes into play.
    scrRestore(image);
    EXPECT_EQ(std::memcmp(fc.video.cells(), before, sizeof before), 0);

    scrSave(image);
    scrWindow(11, 14, 67, 22, 0x01, BoxSingle);
    scrPutCentered(16, "(2:3) Error Opening File - File not found", 0x0C);
    // Without a visible change here the final comparison would pass even if scrRestore did
    // nothing.
    ASSERT_NE(std::memcmp(fc.video.cells(), before, sizeof before), 0);
    scrRestore(image);
    EXPECT_EQ(std::memcmp(fc.video.cells(), before, sizeof before), 0);
}

TEST(WindowSnow, CgaFillsThroughTheBiosAndCopiesCellByCellAfterRetrace) {
    fake::FakeConsole fc;
    // Set before scrInit, so that the screen code starts with this display in place.
    fc.video.dccCode = 0x02;
    scrInit();
    fc.video.fill('k', 0x22);
    scrFillRect(5, 6, 7, 8, 0x70);
    // The whole rectangle goes out as one BIOS clear, with its corners passed on unchanged.
    ASSERT_EQ(fc.video.clears.size(), 1u);
    EXPECT_EQ(fc.video.clears[0].top, 6);
    EXPECT_EQ(fc.video.clears[0].left, 5);
    EXPECT_EQ(fc.video.clears[0].bottom, 8);
    EXPECT_EQ(fc.video.clears[0].right, 7);
    EXPECT_EQ(fc.video.attrAt(6, 7), 0x70);

    // Counting starts afresh, so the numbers below belong to the copies and the box alone.
    fc.video.retraceQueries = 0;
    ScreenImage image;
    scrSave(image);
    // One retrace query for each of the 2000 cells. The 5 by 5 box adds its 25 - 9 = 16 border
    // cells and the restore another 2000, which makes 4016.
    EXPECT_EQ(fc.video.retraceQueries, 2000u);
    scrBox(0, 0, 4, 4, 0x07, BoxSingle);
    EXPECT_EQ(fc.video.retraceQueries, 2016u);  // 16 border cells
    scrRestore(image);
    EXPECT_EQ(fc.video.retraceQueries, 4016u);
    EXPECT_EQ(fc.video.charAt(0, 0), 'k');
}

}  // namespace
