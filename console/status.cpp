#include "console/status.h"

#include <cstring>

#include "console/config.h"
#include "console/idle.h"
#include "console/screen.h"
#include "console/state.h"
#include "platform/platform.h"

namespace {

constexpr int16_t kTimeCol = 3;
constexpr int16_t kDateCol = 16;
constexpr int16_t kLocksCol = 47;
constexpr char kLocksText[] = " caps: OFF  num: OFF  ins: OFF ";
// Offset of the O of each state's OFF in the lock text.
constexpr int kCapsOff = 7;
constexpr int kNumOff = 17;
constexpr int kInsOff = 27;

void twoDigits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
}

void markOn(char* text, int offOffset) {
    text[offOffset + 1] = 'N';
    text[offOffset + 2] = ' ';
}

}  // namespace

uint8_t& kbdFlagsByte() {
    // The one flags byte there is: the host's keyboard keeps it at the address kbdFlags names.
    return plat::keyboard().flagsByte();
}

void clkTimeText(char* buf) {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    plat::clock().timeOfDay(hours, minutes, seconds, hundredths);
    if (hours > 12) hours = static_cast<uint8_t>(hours - 12);
    twoDigits(buf, hours);
    buf[2] = ':';
    twoDigits(buf + 3, minutes);
    buf[5] = ':';
    twoDigits(buf + 6, seconds);
    buf[8] = '\0';
}

void clkDateText(char* buf) {
    uint16_t year = 0;
    uint8_t month = 0, day = 0;
    plat::clock().date(year, month, day);
    twoDigits(buf, month);
    buf[2] = '-';
    twoDigits(buf + 3, day);
    buf[5] = '-';
    // The last two digits of the year: the same as the old 1980..2099 rule, and years from 2100
    // on keep counting from 00 instead of showing three digits.
    twoDigits(buf + 6, year % 100u);
    buf[8] = '\0';
}

uint8_t clkSecondChanged() {
    uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    plat::clock().timeOfDay(hours, minutes, seconds, hundredths);
    ConsoleState& cs = consoleState();
    if (seconds == cs.lastSecond) return 0;
    cs.lastSecond = seconds;
    return 1;
}

void stlShowClock() {
    ConsoleState& cs = consoleState();
    if (!cs.clockOn) return;
    char time[kClockTextSize + 2] = " ";
    char date[kClockTextSize + 2] = " ";
    clkTimeText(time + 1);
    clkDateText(date + 1);
    std::strcat(time, " ");
    std::strcat(date, " ");
    scrPutText(kTimeCol, kStatusRow, time, cs.palette[PalStatus]);
    scrPutText(kDateCol, kStatusRow, date, cs.palette[PalStatus]);
}

void stlShowLocks() {
    ConsoleState& cs = consoleState();
    if (cs.statusOn) {
        char text[sizeof kLocksText];
        std::memcpy(text, kLocksText, sizeof text);
        uint8_t flags = kbdFlagsByte();
        if (flags & plat::kFlagCapsLock) markOn(text, kCapsOff);
        if (flags & plat::kFlagNumLock) markOn(text, kNumOff);
        if (flags & plat::kFlagInsert) markOn(text, kInsOff);
        scrPutText(kLocksCol, kStatusRow, text, cs.palette[PalStatus]);
    }
    // A hidden cursor stays hidden; any other shape, one we do not know included, follows Insert.
    if (curGetShape() != CursorHidden)
        curSetShape((kbdFlagsByte() & plat::kFlagInsert) ? CursorHalfBlock : CursorUnderline);
}

uint8_t kbdLocksChanged() {
    ConsoleState& cs = consoleState();
    uint8_t flags = kbdFlagsByte();
    if (flags == cs.lastKbdFlags) return 0;
    cs.lastKbdFlags = flags;
    return 1;
}

uint16_t kbdBios(uint8_t service) {
    plat::KeyboardBios& keyboard = plat::keyboard();
    switch (service) {
    case kKbdRead: return keyboard.readKey();
    case kKbdTest: return keyboard.keyWaiting() ? 1 : 0;
    case kKbdFlags: return kbdFlagsByte();
    default: return 0;  // the host offers no other keyboard service
    }
}

uint8_t kbdKeysEnded() { return plat::keyboard().keysEnded() ? 1 : 0; }

uint8_t kbdWaitKey(uint8_t* extended, uint8_t showClock) {
    while (kbdBios(kKbdTest) == 0) {
        if (showClock && clkSecondChanged()) stlShowClock();
        if (kbdLocksChanged()) stlShowLocks();
        sysIdle();
    }
    uint16_t key = kbdBios(kKbdRead);
    uint8_t ch = plat::keyCharacter(key);
    if (ch == 0) {
        *extended = 1;
        return plat::keyScan(key);
    }
    *extended = 0;
    return ch;
}
