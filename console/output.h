// The ordinary output stream of the program: every message, prompt and count goes through here.
#pragma once
#include <cstdint>

void conPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void conWrite(const char* text);
// Cursor of the ordinary stream, 1-based as the console counts them.
int conWhereX();
int conWhereY();
void conGotoXY(int col, int row);
void conClearScreen();
// Reads a line from the keyboard with echo: at most maxChars characters, Backspace and
// Left arrow remove the last one taken, keys without a character are ignored, Enter ends.
// Returns the length; buffer receives the characters and a terminating zero.
int conReadLine(char* buffer, int maxChars);
// Makes all output so far visible.
void conFlush();
