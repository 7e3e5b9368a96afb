// The text screen: adapter detection, direct text output, clearing, the hardware cursor.
#pragma once
#include <cstdint>

#include "console/state.h"
#include "platform/video.h"

// Cursor shapes as the video BIOS takes them (high byte first scan line, bit 5 = off; low byte
// last scan line), one row per cursorSet, one column per CursorShape.
inline constexpr int kCursorSets = 3;
inline constexpr int kCursorShapes = 4;
inline constexpr uint16_t kCursorShapeTable[kCursorSets][kCursorShapes] = {
    {plat::kCursorShapeOff, 0x0B0C, 0x000D, 0x070D},  // 0: monochrome adapter
    {plat::kCursorShapeOff, 0x0607, 0x0007, 0x0307},  // 1: none, CGA, MCGA
    {plat::kCursorShapeOff, 0x0607, 0x0007, 0x0307},  // 2: EGA, VGA
};

// Screen start-up; run once by conInit before any other console operation.
void scrInit();
// Sets adapterClass from the display combination code, the EGA answer or the equipment list.
void scrDetectAdapter();
// Writes text into consecutive cells from cell row*80+col, running on into the next rows.
// Cells outside the screen are skipped. The cursor does not move.
void scrPutText(int16_t col, uint8_t row, const char* text, uint8_t attr);
// Every cell becomes a blank of attr.
void scrClear(uint8_t attr);

void curSetPos(uint8_t col, uint8_t row);
uint8_t curGetCol();
uint8_t curGetRow();
// Sets shape index (0..3) of row cursorSet; other indices are ignored.
void curSetShape(uint8_t index);
// The index of the current shape in row cursorSet, or -1 when it is not there.
int curGetShape();

// Cell access shared by the console's drawing operations: cell numbers 0..1999, anything else is
// skipped; waits for retrace first while snowCheck is set.
void scrWriteCell(int32_t cell, uint8_t ch, uint8_t attr);
// Screen memory behind screenBase (4000 bytes), or nullptr when the host maps none there.
uint8_t* scrMemory();
// Waits until the display is in retrace (only called while snowCheck is set).
void scrWaitRetrace();
