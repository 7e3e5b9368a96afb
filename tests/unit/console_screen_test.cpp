#include <gtest/gtest.h>

#include <utility>

#include "console/screen.h"
#include "console/state.h"
#include "platform/host/screen_renderer.h"
#include "tests/support/fake_console.h"

namespace {

// How the screen is driven on each display: a CGA, and every code taken for one, waits for the
// retrace before each cell it draws and clears through the BIOS; the other adapters write and
// clear the cells directly. The monochrome adapter's cursor fills a 14-line character cell,
// every other adapter's an 8-line one.
TEST(ScreenInit, DisplayCombinationCodeDecidesHowTheScreenIsDriven) {
    struct Case {
        uint8_t code;
        AdapterClass adapter;
        bool snow;
        uint8_t cellLines;
    } cases[] = {
        {0x00, AdapterNone, false, 8}, {0x01, AdapterMda, false, 14}, {0x02, AdapterCga, true, 8},
        {0x03, AdapterCga, true, 8},   {0x04, AdapterEga, false, 8},  {0x05, AdapterEga, false, 8},
        {0x06, AdapterCga, true, 8},   {0x07, AdapterVga, false, 8},  {0x08, AdapterVga, false, 8},
        {0x09, AdapterCga, true, 8},   {0x0A, AdapterMcga, false, 8}, {0x0B, AdapterMcga, false, 8},
        {0x0C, AdapterMcga, false, 8}, {0x0D, AdapterCga, true, 8},   {0xFF, AdapterCga, true, 8},
    };
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.video.dccCode = c.code;
        fc.video.egaAnswer = 0x0010;
        scrInit();
        SCOPED_TRACE(testing::Message() << "code " << int{c.code});
        EXPECT_EQ(consoleState().adapterClass, c.adapter);
        EXPECT_EQ(consoleState().bordersOn, 1);

        fc.video.fill('z', 0x4F);
        fc.video.retraceQueries = 0;
        scrPutText(10, 3, "ab", 0x1E);
        EXPECT_EQ(fc.video.textAt(10, 3, 2), "ab");
        EXPECT_EQ(fc.video.attrAt(11, 3), 0x1E);
        EXPECT_EQ(fc.video.retraceQueries, c.snow ? 2u : 0u);  // one wait per cell drawn

        scrClear(0x07);
        EXPECT_EQ(fc.video.clears.size(), c.snow ? 1u : 0u);
        EXPECT_EQ(fc.video.charAt(10, 3), ' ');
        EXPECT_EQ(fc.video.attrAt(79, 24), 0x07);

        curSetShape(CursorBlock);
        EXPECT_EQ(fc.video.shape, c.cellLines - 1) << "a block from the top line to the last of the cell";
    }
}

TEST(ScreenInit, WithoutDisplayCombinationTheEgaAnswerThenTheEquipmentListDecide) {
    struct Case {
        uint16_t ega;
        uint16_t equipment;
        AdapterClass adapter;
    };
    const Case cases[] = {
        {0x0003, 0x0030, AdapterEga},   // any answer other than 0010h is an EGA
        {0x0010, 0x0000, AdapterNone},  // equipment bits 4-5: 0
        {0x0010, 0x0010, AdapterCga},   // 1: 40x25 colour
        {0x0010, 0x0020, AdapterCga},   // 2: 80x25 colour
        {0x0010, 0x0030, AdapterMda},   // 3: 80x25 monochrome
        {0x0010, 0xFFCF, AdapterNone},  // other bits play no part
    };
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.video.dccSupported = false;
        fc.video.egaAnswer = c.ega;
        fc.video.equipment = c.equipment;
        scrDetectAdapter();
        EXPECT_EQ(consoleState().adapterClass, c.adapter) << c.ega << " " << c.equipment;
    }
}

TEST(ScreenInit, VideoModeGivesAddressAndColourAndRowsByteGivesBottomRow) {
    struct Case {
        uint8_t mode;
        uint8_t rows;
        uint32_t base;
        uint8_t color;
        uint8_t bottomRow;
    };
    const Case cases[] = {
        {3, 24, plat::kColorTextSegment, 1, 25}, {2, 42, plat::kColorTextSegment, 0, 42},
        {7, 0, plat::kMonoTextSegment, 0, 25},   {0, 25, plat::kColorTextSegment, 0, 25},
        {1, 49, plat::kColorTextSegment, 1, 49},
    };
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.video.dccCode = 0x07;  // VGA monochrome display: colour still follows the mode alone
        fc.video.mode = c.mode;
        fc.video.rows = c.rows;
        fc.video.fill('q', 0x4E);
        fc.video.cursorCol = 12;
        fc.video.cursorRow = 7;
        fc.video.shape = 0x0D0E;
        scrInit();
        SCOPED_TRACE(testing::Message() << "mode " << int{c.mode});
        EXPECT_EQ(consoleState().screenBase, c.base);
        EXPECT_EQ(consoleState().colorDisplay, c.color);
        EXPECT_EQ(consoleState().bottomRow, c.bottomRow);
        // Start-up leaves the screen and the cursor alone.
        EXPECT_EQ(fc.video.charAt(40, 12), 'q');
        EXPECT_EQ(fc.video.cursorCol, 12);
        EXPECT_EQ(fc.video.cursorRow, 7);
        EXPECT_EQ(fc.video.shape, 0x0D0E);
    }
}

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        scrInit();
        fc.video.fill('.', 0x11);
    }
    // Cells that differ from the '.'/11h background.
    int changedCells() const {
        int n = 0;
        for (int i = 0; i < plat::kScreenBytes; i += 2)
            if (fc.video.cells()[i] != '.' || fc.video.cells()[i + 1] != 0x11) ++n;
        return n;
    }
    fake::FakeConsole fc;
};

TEST_F(ScreenTest, PutTextWritesOneAttributeAndRunsOnIntoTheNextRow) {
    fc.video.cursorCol = 3;
    fc.video.cursorRow = 4;
    scrPutText(75, 5, "0123456789", 0x2A);
    EXPECT_EQ(fc.video.textAt(75, 5, 5), "01234");
    EXPECT_EQ(fc.video.textAt(0, 6, 5), "56789");
    EXPECT_EQ(fc.video.attrAt(79, 5), 0x2A);
    EXPECT_EQ(fc.video.attrAt(4, 6), 0x2A);
    EXPECT_EQ(changedCells(), 10);
    EXPECT_EQ(fc.video.cursorCol, 3);
    EXPECT_EQ(fc.video.cursorRow, 4);
}

TEST_F(ScreenTest, PutTextOfEmptyTextWritesNothing) {
    scrPutText(10, 10, "", 0x2A);
    EXPECT_EQ(changedCells(), 0);
}

TEST_F(ScreenTest, PutTextIsClippedAtBothEndsOfTheScreen) {
    scrPutText(76, 24, "ABCDEFGH", 0x2A);  // past the last cell
    EXPECT_EQ(fc.video.textAt(76, 24, 4), "ABCD");
    scrPutText(-3, 0, "xyzW", 0x2A);  // before the first cell
    EXPECT_EQ(fc.video.textAt(0, 0, 2), "W.");
    scrPutText(40, 200, "far", 0x2A);  // a row far below the screen
    EXPECT_EQ(changedCells(), 5);
    EXPECT_TRUE(fc.video.guardsIntact());
}

TEST_F(ScreenTest, NegativeColumnStartsInTheRowAbove) {
    scrPutText(-2, 3, "abcd", 0x07);
    EXPECT_EQ(fc.video.textAt(78, 2, 2), "ab");
    EXPECT_EQ(fc.video.textAt(0, 3, 2), "cd");
}

TEST(ScreenSnow, EveryCellWaitsForRetraceOnCga) {
    fake::FakeConsole fc;
    fc.video.dccCode = 0x02;
    scrInit();
    ASSERT_EQ(consoleState().snowCheck, 1);
    fc.video.retraceDelay = 2;
    fc.video.retraceQueries = 0;
    scrPutText(0, 0, "abcd", 0x07);
    EXPECT_EQ(fc.video.retraceQueries, 4u * 3u);  // two "not yet" answers and the retrace, per cell
    EXPECT_EQ(fc.video.textAt(0, 0, 4), "abcd");
}

TEST(ScreenSnow, NoRetraceWaitsWithoutSnowCheck) {
    fake::FakeConsole fc;
    scrInit();
    fc.video.retraceQueries = 0;
    scrPutText(0, 0, "abcd", 0x07);
    scrClear(0x07);
    EXPECT_EQ(fc.video.retraceQueries, 0u);
}

TEST(ScreenClear, DirectClearBlanksEveryCellWithoutTheBios) {
    fake::FakeConsole fc;
    scrInit();
    fc.video.fill('z', 0x4F);
    scrClear(0x1E);
    for (int i = 0; i < plat::kScreenBytes; i += 2) {
        ASSERT_EQ(fc.video.cells()[i], ' ');
        ASSERT_EQ(fc.video.cells()[i + 1], 0x1E);
    }
    EXPECT_TRUE(fc.video.clears.empty());
}

TEST(ScreenClear, CgaClearGoesThroughTheBiosDownToBottomRowAndStaysOnScreen) {
    fake::FakeConsole fc;
    fc.video.dccCode = 0x02;
    fc.video.rows = 24;
    scrInit();
    fc.video.fill('z', 0x4F);
    scrClear(0x07);
    ASSERT_EQ(fc.video.clears.size(), 1u);
    const fake::ClearWindowCall& call = fc.video.clears[0];
    EXPECT_EQ(call.attr, 0x07);
    EXPECT_EQ(call.top, 0);
    EXPECT_EQ(call.left, 0);
    EXPECT_EQ(call.bottom, 25);  // one past the last row: the BIOS clips it
    EXPECT_EQ(call.right, 79);
    EXPECT_EQ(fc.video.charAt(79, 24), ' ');
    EXPECT_TRUE(fc.video.guardsIntact());
}

// Each shape looks on the terminal as its name says and lies within the adapter's character
// cell (scan lines 0 to cellLines - 1): the underline in its bottom quarter, the block over all
// of it, the half block from at most its middle down to its last line.
TEST(Cursor, EachShapeLooksAsNamedWithinTheCellOfTheAdapter) {
    struct Case {
        uint8_t dcc;
        int cellLines;
    } cases[] = {{0x01, 14}, {0x02, 8}, {0x08, 8}, {0x0A, 8}, {0x00, 8}};
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.video.dccCode = c.dcc;
        scrInit();
        SCOPED_TRACE(testing::Message() << "code " << int{c.dcc});
        const auto linesOf = [&](uint8_t index) {
            curSetShape(index);
            EXPECT_EQ(curGetShape(), index);
            return std::pair<int, int>{(fc.video.shape >> 8) & 0x1F, fc.video.shape & 0x1F};
        };
        curSetShape(CursorHidden);
        EXPECT_EQ(host::cursorLookOf(fc.video.shape), host::CursorLook::Hidden);
        EXPECT_EQ(curGetShape(), CursorHidden);

        const auto [underTop, underBottom] = linesOf(CursorUnderline);
        EXPECT_EQ(host::cursorLookOf(fc.video.shape), host::CursorLook::Underline);
        EXPECT_GE(underTop * 4, c.cellLines * 3);
        EXPECT_LT(underBottom, c.cellLines);

        const auto [blockTop, blockBottom] = linesOf(CursorBlock);
        EXPECT_EQ(host::cursorLookOf(fc.video.shape), host::CursorLook::Block);
        EXPECT_EQ(blockTop, 0);
        EXPECT_EQ(blockBottom, c.cellLines - 1);

        const auto [halfTop, halfBottom] = linesOf(CursorHalfBlock);
        EXPECT_EQ(host::cursorLookOf(fc.video.shape), host::CursorLook::Block);
        EXPECT_GT(halfTop, 0);
        EXPECT_LE(halfTop * 2, c.cellLines);
        EXPECT_EQ(halfBottom, c.cellLines - 1);

        fc.video.shape = 0x0102;
        curSetShape(4);  // no such index: left alone
        EXPECT_EQ(fc.video.shape, 0x0102);
    }
}

TEST(Cursor, ShapeOfAnotherProgramIsUnknown) {
    fake::FakeConsole fc;
    fc.video.dccCode = 0x02;
    scrInit();
    fc.video.shape = 0x0607;
    EXPECT_EQ(curGetShape(), CursorUnderline);
    fc.video.shape = 0x0B0C;  // the monochrome underline is no shape of this row
    EXPECT_EQ(curGetShape(), -1);
    fc.video.shape = 0x0E0F;
    EXPECT_EQ(curGetShape(), -1);
}

TEST(Cursor, PositionGoesThroughThePage0Services) {
    fake::FakeConsole fc;
    scrInit();
    curSetPos(65, 20);
    EXPECT_EQ(fc.video.cursorCol, 65);
    EXPECT_EQ(fc.video.cursorRow, 20);
    EXPECT_EQ(curGetCol(), 65);
    EXPECT_EQ(curGetRow(), 20);
}

}  // namespace
