// The ordinary output stream of the program: every message, prompt and count goes through here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

void conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void conWrite(const char* text, size_t length);
// Cursor of the ordinary stream, 1-based as the console counts them.
int conWhereX();
int conWhereY();
void conGotoXY(int col, int row);
void conClearScreen();
// The running count at its column of the cursor's row (see plat::ConsoleStream::showCount).
// Inline: it comes for every record.
inline void conShowCount(plat::CountText& count) { plat::stream().showCount(count); }
inline void conReleaseCount(plat::CountText& count) { plat::stream().releaseCount(count); }
// Reads a line from the keyboard with echo, each key taken as plat::lineKeyOf says: at most
// maxChars characters. buffer (room bytes) receives the characters as host text, each as it was
// typed (up to 4 bytes), and a terminating zero. Returns the number of characters.
int conReadLine(char* buffer, size_t room, int maxChars);
// Room for maxChars characters of host text and the terminating zero.
constexpr size_t conLineRoom(int maxChars) { return static_cast<size_t>(maxChars) * 4 + 1; }
// Makes all output so far visible.
void conFlush();
