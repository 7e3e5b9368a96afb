/*
 * Checks the clock, date and lock texts on the bottom screen row, the tests for a changed second
 * or changed keyboard flags, and the key wait that joins them. kbdWaitKey() polls for a key,
 * redraws what has changed and yields once per idle pass. The fake clock moves on by
 * advancePerYield at each yield, so the number of passes until a timed key arrives is exact. Many
 * tests paint the screen with '.' in attribute 11h first, so that any cell drawn stands out.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/config.h"
#include "console/screen.h"
#include "console/status.h"
#include "tests/support/fake_console.h"

namespace {

class StatusTest : public testing::Test {
protected:
    void SetUp() override {
        conInit();
        // Both change tests compare with these remembered values; zeroing them after conInit()
        // gives every test the same start.
        consoleState().lastSecond = 0;
        consoleState().lastKbdFlags = 0;
    }
    // Text from the bottom row, which is row 24 counted from 0.
    std::string row24(int col, int len) const { return fc.video.textAt(col, 24, len); }
    fake::FakeConsole fc;
};

TEST_F(StatusTest, TimeTextShowsTwelveHourClockWithoutMark) {
    struct Case {
        uint8_t h, m, s;
        const char* text;
    };
    // Hours above 12 lose 12, so 13 shows as 01 and 23 as 11, while 12 stays 12 and midnight stays
    // 00. The hundredths (42) never show.
    const Case cases[] = {{13, 5, 9, "01:05:09"},
                          {12, 30, 0, "12:30:00"},
                          {0, 15, 0, "00:15:00"},
                          {23, 59, 59, "11:59:59"},
                          {11, 0, 1, "11:00:01"}};
    for (const Case& c : cases) {
        fc.clock.setTime(c.h, c.m, c.s, 42);
        char buf[kClockTextSize];
        clkTimeText(buf);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(StatusTest, DateTextShowsTheLastTwoDigitsOfTheYear) {
    struct Case {
        uint16_t y;
        uint8_t m, d;
        const char* text;
    };
    // The year is taken modulo 100: 1999 and 2099 both show 99, and 2126 shows 26.
    const Case cases[] = {{2000, 1, 5, "01-05-00"},   {1999, 12, 31, "12-31-99"}, {1980, 1, 1, "01-01-80"},
                          {2099, 12, 31, "12-31-99"}, {2100, 1, 1, "01-01-00"},   {2126, 7, 4, "07-04-26"}};
    for (const Case& c : cases) {
        fc.clock.setDate(c.y, c.m, c.d);
        char buf[kClockTextSize];
        clkDateText(buf);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(StatusTest, ClockIsDrawnInTheStatusAttributeAndOnlyWhenOn) {
    fc.video.fill('.', 0x11);
    fc.clock.setTime(14, 2, 3);
    fc.clock.setDate(2001, 9, 8);
    stlShowClock();
    // Each text is drawn with a blank on either side, filling columns 3-12 and 16-25. The dots at
    // 13-15 show that the gap is not written.
    EXPECT_EQ(row24(0, 30), "... 02:02:03 ... 09-08-01 ....");
    EXPECT_EQ(fc.video.attrAt(3, 24), kColorPalette[PalStatus]);
    EXPECT_EQ(fc.video.attrAt(25, 24), kColorPalette[PalStatus]);
    EXPECT_EQ(fc.video.attrAt(13, 24), 0x11);

    fc.video.fill('.', 0x11);
    consoleState().clockOn = 0;
    stlShowClock();
    EXPECT_EQ(row24(0, 80), std::string(80, '.'));
}

TEST_F(StatusTest, SecondChangeIsReportedOncePerSecond) {
    fc.clock.setTime(10, 0, 0);
    EXPECT_EQ(clkSecondChanged(), 0);  // lastSecond starts 0
    fc.clock.advance(99);
    EXPECT_EQ(clkSecondChanged(), 0);
    fc.clock.advance(1);
    EXPECT_EQ(clkSecondChanged(), 1);
    EXPECT_EQ(clkSecondChanged(), 0);
    // Only the seconds field is compared. The time goes from 10:00:01 to 10:01:01, so a gap of
    // exactly one minute goes unnoticed.
    fc.clock.advance(6000);  // a whole minute later: same second value
    EXPECT_EQ(clkSecondChanged(), 0);
}

TEST_F(StatusTest, LockLineAndCursorShapeFollowTheFlags) {
    struct Case {
        uint8_t flags;
        uint16_t shapeBefore;
        const char* line;
        uint16_t shapeAfter;
    };
    // A shape holds the first scan line in its high byte and the last in its low byte. Insert on
    // gives 0307h, the half block; insert off gives 0607h, the underline. The hidden cursor,
    // 2000h, is left hidden in both cases. The low flag bits (1Fh) do not alter the line.
    const Case cases[] = {
        {plat::kFlagCapsLock, 0x0007, " caps: ON   num: OFF  ins: OFF ", 0x0607},
        {plat::kFlagCapsLock, 0x2000, " caps: ON   num: OFF  ins: OFF ", 0x2000},
        {plat::kFlagInsert, 0x0607, " caps: OFF  num: OFF  ins: ON  ", 0x0307},
        {plat::kFlagInsert, 0x2000, " caps: OFF  num: OFF  ins: ON  ", 0x2000},
        {plat::kFlagInsert, 0x0E0F, " caps: OFF  num: OFF  ins: ON  ", 0x0307},  // unknown shape follows too
        {plat::kFlagNumLock | 0x1F, 0x0307, " caps: OFF  num: ON   ins: OFF ", 0x0607},
        {0xFF, 0x0607, " caps: ON   num: ON   ins: ON  ", 0x0307},
        {0x00, 0x0307, " caps: OFF  num: OFF  ins: OFF ", 0x0607},
    };
    for (const Case& c : cases) {
        fc.video.fill('.', 0x11);
        fc.keyboard.flags = c.flags;
        fc.video.shape = c.shapeBefore;
        stlShowLocks();
        SCOPED_TRACE(testing::Message() << "flags " << int{c.flags});
        // The text fills columns 47-77; the dot on each side shows that nothing is drawn beyond
        // it.
        EXPECT_EQ(row24(46, 33), std::string(".") + c.line + ".");
        EXPECT_EQ(fc.video.attrAt(47, 24), kColorPalette[PalStatus]);
        EXPECT_EQ(fc.video.shape, c.shapeAfter);
    }
}

// statusOn governs only the text, so the cursor must be updated even when the line is not drawn.
TEST_F(StatusTest, WithStatusOffNoLockLineButTheCursorStillFollowsInsert) {
    consoleState().statusOn = 0;
    fc.video.fill('.', 0x11);
    fc.keyboard.flags = plat::kFlagInsert;
    fc.video.shape = 0x0607;
    stlShowLocks();
    EXPECT_EQ(row24(0, 80), std::string(80, '.'));
    EXPECT_EQ(fc.video.shape, 0x0307);
}

// The whole flag byte is compared, not just the lock bits, and each call remembers what it saw, so
// a repeat call reports no change.
TEST_F(StatusTest, ShiftPressedAndReleasedCountsAsTwoChanges) {
    fc.keyboard.flags = 0;
    EXPECT_EQ(kbdLocksChanged(), 0);
    fc.keyboard.flags = 0x02;  // left Shift down
    EXPECT_EQ(kbdLocksChanged(), 1);
    EXPECT_EQ(kbdLocksChanged(), 0);
    fc.keyboard.flags = 0x00;
    EXPECT_EQ(kbdLocksChanged(), 1);
}

TEST_F(StatusTest, WaitKeyReturnsCharacterOrScanCode) {
    struct Case {
        uint16_t key;
        uint8_t code;
        uint8_t extended;
    };
    // The high byte is the scan code and the low byte the character. A low byte of 0 means an
    // extended key, and the scan code is returned instead. E0h is not 0, so that key counts as an
    // ordinary character.
    const Case cases[] = {{fake::kKeyF1, 0x3B, 1},
                          {fake::keyOf(0x1E, 'A'), 0x41, 0},
                          {fake::kKeyEscape, 27, 0},
                          {fake::keyOf(0x4B, 0xE0), 0xE0, 0},
                          {fake::keyOf(plat::kScanLeft, 0), 0x4B, 1}};
    for (const Case& c : cases) {
        fc.keyboard.pushKey(c.key);
        // Starts at neither 0 nor 1, so the call has to write it in both cases.
        uint8_t extended = 7;
        EXPECT_EQ(kbdWaitKey(&extended, 1), c.code);
        EXPECT_EQ(extended, c.extended);
    }
    EXPECT_FALSE(fc.keyboard.starved);
}

TEST_F(StatusTest, WaitKeyKeepsTheStatusLineCurrentAndIdlesEveryPass) {
    fc.video.fill('.', 0x11);
    fc.clock.setTime(9, 0, 0, 50);
    fc.multitasker.advancePerYield = 25;  // four passes to the second
    // The key comes 300 hundredths on: at 25 per yield that is 12 yields, and the clock moves from
    // 09:00:00.50 to 09:00:03.50.
    fc.keyboard.pushKey(fake::keyOf(0x1E, 'a'), fc.clock.now() + 300);
    fc.keyboard.flags = plat::kFlagNumLock;
    uint8_t extended = 0;
    EXPECT_EQ(kbdWaitKey(&extended, 1), 'a');
    EXPECT_EQ(fc.multitasker.yields, 12u);
    EXPECT_EQ(fc.keyboard.reads, 1u);
    EXPECT_EQ(row24(3, 10), " 09:00:03 ");
    EXPECT_EQ(row24(16, 10), " 01-01-00 ");
    EXPECT_EQ(row24(47, 31), " caps: OFF  num: ON   ins: OFF ");
    EXPECT_EQ(row24(0, 3), "...");
    EXPECT_EQ(row24(13, 3), "...");
}

TEST_F(StatusTest, WaitKeyWithoutShowClockNeverDrawsTheClock) {
    fc.video.fill('.', 0x11);
    fc.clock.setTime(9, 0, 0, 50);
    fc.multitasker.advancePerYield = 50;
    // 500 hundredths at 50 per yield make 10 passes and five changes of second, none of which may
    // draw the clock.
    fc.keyboard.pushKey(fake::keyOf(0x1E, 'a'), fc.clock.now() + 500);
    uint8_t extended = 0;
    kbdWaitKey(&extended, 0);
    // Stops before column 47, where the lock line may be drawn.
    EXPECT_EQ(row24(0, 47), std::string(47, '.'));
    EXPECT_GE(fc.multitasker.yields, 10u);
}

TEST_F(StatusTest, WaitKeyRedrawsOnlyOnChange) {
    // Second 1 differs from the remembered 0, which forces the redraw on the first pass. The key
    // comes at 09:00:02.50, after just one more change.
    fc.clock.setTime(9, 0, 1);
    fc.keyboard.flags = plat::kFlagCapsLock;
    fc.multitasker.advancePerYield = 1;  // a hundredth per pass: one second change in 100 passes
    fc.keyboard.pushKey(fake::keyOf(0x1E, 'a'), fc.clock.now() + 150);
    uint32_t readsBefore = fc.clock.timeReads;
    fc.video.fill('.', 0x11);
    uint8_t extended = 0;
    kbdWaitKey(&extended, 1);
    // One time read per pass for the change test, plus one per redraw of the clock (two redraws:
    // the first pass, and one second later).
    EXPECT_EQ(fc.clock.timeReads - readsBefore, fc.multitasker.yields + 2);
    EXPECT_EQ(row24(3, 10), " 09:00:02 ");
}

TEST_F(StatusTest, KbdBiosServices) {
    EXPECT_EQ(kbdBios(kKbdTest), 0);
    fc.keyboard.pushKey(fake::keyOf(0x2C, 'z'));
    EXPECT_EQ(kbdBios(kKbdTest), 1);
    EXPECT_EQ(kbdBios(kKbdTest), 1);  // testing leaves the key
    // Reading takes the key away: scan code 2Ch in the high byte, 'z' (7Ah) in the low one.
    EXPECT_EQ(kbdBios(kKbdRead), 0x2C7A);
    EXPECT_EQ(kbdBios(kKbdTest), 0);
    fc.keyboard.flags = 0x65;
    EXPECT_EQ(kbdBios(kKbdFlags), 0x65);
}

}  // namespace
