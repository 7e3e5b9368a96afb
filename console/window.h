// Windows over the text screen: filled rectangles, borders, placed text, whole-screen copies.
#pragma once
#include <cstdint>

#include "console/state.h"
#include "platform/video.h"

// The 2000 cells of the screen in screen order, character then attribute.
struct ScreenImage {
    uint8_t bytes[plat::kScreenBytes];
};

// Rectangles are inclusive: left column, top row, right column, bottom row.
void scrFillRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr);
// Border of style (a BoxStyle) on the outermost cells; nothing when bordersOn is 0.
void scrBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr, uint8_t style);
void scrWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr, uint8_t style);
// Text centred on row: starts at column 39 - len/2.
void scrPutCentered(uint8_t row, const char* text, uint8_t attr);
// scrPutText, then the cursor goes to the cell just behind the text.
void scrPrintAt(uint8_t col, uint8_t row, const char* text, uint8_t attr);
void scrSave(ScreenImage& image);
void scrRestore(const ScreenImage& image);
