/*
 * Runs conInit() on faked console services and checks what it leaves behind. A test first sets the
 * fakes (environment, video mode, cursor, keyboard flags, clock), then calls conInit(), then reads
 * consoleState() or the fake screen. The order matters, because conInit() reads its settings when
 * called. The palette test needs no console and reads the constant tables directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/config.h"
#include "console/status.h"
#include "tests/support/fake_console.h"

namespace {

struct SettingsCase {
    std::map<std::string, std::string> env;
    uint8_t mode;  // video mode
    const Palette* palette;
    uint8_t skipDoubleDos, clockOn, statusOn, bordersOn;
};

// CVN is searched for substrings in either case, and /mono beats /color in whichever order they
// stand. With neither present, video mode 7 gives the mono palette and mode 3 the colour one. BOX
// starting with N turns clock, status line and borders off together, even when CLOCK says Y.
TEST(ConsoleInit, SettingsFromTheEnvironment) {
    const SettingsCase cases[] = {
        {{}, 3, &kColorPalette, 0, 1, 1, 1},
        {{}, 7, &kMonoPalette, 0, 1, 1, 1},
        {{{"CVN", "/mono"}}, 3, &kMonoPalette, 0, 1, 1, 1},
        {{{"CVN", "x/CoLoRx"}}, 2, &kColorPalette, 0, 1, 1, 1},
        {{{"CVN", "/COLOR /MONO"}}, 3, &kMonoPalette, 0, 1, 1, 1},
        {{{"CVN", "/MONO/COLOR"}}, 3, &kMonoPalette, 0, 1, 1, 1},
        {{{"CVN", "xNMTx"}}, 3, &kColorPalette, 1, 1, 1, 1},
        {{{"CVN", "nmt/color"}}, 7, &kColorPalette, 1, 1, 1, 1},
        {{{"CVN", "NM T MONO"}}, 3, &kColorPalette, 0, 1, 1, 1},  // no substring matches
        {{{"CLOCK", "no"}}, 3, &kColorPalette, 0, 0, 1, 1},
        {{{"CLOCK", "Nope"}}, 3, &kColorPalette, 0, 0, 1, 1},
        {{{"CLOCK", "yes"}}, 3, &kColorPalette, 0, 1, 1, 1},
        {{{"CLOCK", ""}}, 3, &kColorPalette, 0, 1, 1, 1},
        {{{"CLOCK", " no"}}, 3, &kColorPalette, 0, 1, 1, 1},  // only the first character counts
        {{{"BOX", "N"}, {"CLOCK", "Y"}}, 3, &kColorPalette, 0, 0, 0, 0},
        {{{"BOX", "n"}}, 3, &kColorPalette, 0, 0, 0, 0},
        {{{"BOX", "yes"}}, 3, &kColorPalette, 0, 1, 1, 1},
        {{{"BOX", ""}}, 3, &kColorPalette, 0, 1, 1, 1},
        {{{"cvn", "/mono"}, {"clock", "n"}}, 3, &kColorPalette, 0, 1, 1, 1},  // names are exact
    };
    for (const SettingsCase& c : cases) {
        // A new console for each row, so no setting carries over from the row before.
        fake::FakeConsole fc;
        fc.process.env = c.env;
        fc.video.mode = c.mode;
        conInit();
        std::string label;
        for (const auto& [name, value] : c.env) label += name + "=" + value + " ";
        SCOPED_TRACE(label + "mode " + std::to_string(c.mode));
        const ConsoleState& cs = consoleState();
        EXPECT_EQ(cs.palette, *c.palette);
        EXPECT_EQ(cs.skipDoubleDosProbe, c.skipDoubleDos);
        EXPECT_EQ(cs.clockOn, c.clockOn);
        EXPECT_EQ(cs.statusOn, c.statusOn);
        EXPECT_EQ(cs.bordersOn, c.bordersOn);
        // The same in every row: neither the environment nor the video mode changes these flags.
        EXPECT_EQ(cs.kbdFlags, 0x00400017u);
        EXPECT_EQ(cs.multitasker, MtNone);
    }
}

TEST(ConsoleInit, PaletteRolesOfTheWindowAndStatusLine) {
    struct Case {
        const Palette& palette;
        uint8_t window, status, error, detail, prompt;
    };
    // In the mono palette several roles share a value (window, status and prompt are 07h), so only
    // the colour row would show two of those roles swapped.
    const Case cases[] = {{kColorPalette, 0x01, 0x03, 0x0C, 0x0A, 0x07}, {kMonoPalette, 0x07, 0x07, 0x0F, 0x0F, 0x07}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.palette[PalWindow], c.window);
        EXPECT_EQ(c.palette[PalStatus], c.status);
        EXPECT_EQ(c.palette[PalError], c.error);
        EXPECT_EQ(c.palette[PalDetail], c.detail);
        EXPECT_EQ(c.palette[PalPrompt], c.prompt);
    }
    EXPECT_EQ(kColorPalette[22], 0x0F);
    EXPECT_EQ(kMonoPalette[22], 0x7F);
}

TEST(ConsoleInit, ClearsTheScreenAndInsertButLeavesCursorAndOtherFlags) {
    fake::FakeConsole fc;
    fc.video.fill('#', 0x5C);
    fc.video.cursorCol = 33;
    fc.video.cursorRow = 11;
    fc.keyboard.flags = plat::kFlagInsert | plat::kFlagCapsLock | 0x03;
    conInit();
    // A cell is two bytes, character then attribute, hence the step of 2.
    for (int i = 0; i < plat::kScreenBytes; i += 2) {
        ASSERT_EQ(fc.video.cells()[i], ' ');
        ASSERT_EQ(fc.video.cells()[i + 1], 0x07);
    }
    EXPECT_EQ(fc.video.cursorCol, 33);
    EXPECT_EQ(fc.video.cursorRow, 11);
    // Only the insert bit goes; Caps Lock and the two low bits stay as they were.
    EXPECT_EQ(fc.keyboard.flags, plat::kFlagCapsLock | 0x03);
    stlShowLocks();
    EXPECT_EQ(fc.video.textAt(47, 24, 31), " caps: ON   num: OFF  ins: OFF ");
}

TEST(ConsoleInit, CalibratesTheDelayOnce) {
    fake::FakeConsole fc;
    // 2197 passes over four ticks, divided by about 21.98 ten-millisecond units, give 99.96, cut
    // to 99.
    fc.clock.fixedPasses = 2197;
    conInit();
    EXPECT_EQ(consoleState().delayFactor, 99);
}

}  // namespace
