// Status line (clock, date, lock keys on the bottom row) and the keyboard wait.
#pragma once
#include <cstdint>

inline constexpr uint8_t kStatusRow = 24;
inline constexpr int kClockTextSize = 9;  // 8 characters and a NUL

// HH:MM:SS with hours 13..23 shown as 01..11.
void clkTimeText(char* buf);
// MM-DD-YY.
void clkDateText(char* buf);
// 1 when the clock's second differs from the one seen last time, else 0.
uint8_t clkSecondChanged();
void stlShowClock();
void stlShowLocks();
// 1 when the keyboard flags byte differs from the one seen last time, else 0.
uint8_t kbdLocksChanged();

inline constexpr uint8_t kKbdRead = 0;   // takes the next key: scan code high, character low
inline constexpr uint8_t kKbdTest = 1;   // 1 when a key is waiting, the key stays
inline constexpr uint8_t kKbdFlags = 2;  // the keyboard flags byte
uint16_t kbdBios(uint8_t service);
// Waits for a key keeping the status line current; the character with *extended = 0, or the
// scan code of a key without a character with *extended = 1.
uint8_t kbdWaitKey(uint8_t* extended, uint8_t showClock);
// 1 when no key can cancel a countdown any more: input that is not a terminal has ended.
uint8_t kbdKeysEnded();
// The keyboard flags byte behind kbdFlags.
uint8_t& kbdFlagsByte();
