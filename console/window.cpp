#include "console/window.h"

#include <cstring>

#include "console/screen.h"
#include "platform/platform.h"

namespace {

constexpr int kCols = plat::kScreenColumns;
constexpr int kRows = plat::kScreenRows;
constexpr int kCells = kCols * kRows;
constexpr uint8_t kBlank = 0x20;

struct BorderChars {
    uint8_t vertical, horizontal, upperLeft, upperRight, lowerLeft, lowerRight;
};

// Code page 437 line characters, one row per BoxStyle.
constexpr BorderChars kBorders[] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // BoxBlank
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},  // BoxSingle
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},  // BoxDouble
    {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},  // BoxDoubleHoriz
    {0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},  // BoxDoubleVert
};
constexpr int kBorderStyles = sizeof kBorders / sizeof kBorders[0];

void putCell(int col, int row, uint8_t ch, uint8_t attr) { scrWriteCell(row * kCols + col, ch, attr); }

}  // namespace

void scrFillRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr) {
    // A rectangle with its right edge left of its left edge (or bottom above top) holds no cell:
    // nothing is filled. Edges past the screen are cut back to the screen.
    if (right < left || bottom < top || left >= kCols || top >= kRows) return;
    if (right >= kCols) right = kCols - 1;
    if (bottom >= kRows) bottom = kRows - 1;
    if (consoleState().snowCheck) {
        plat::video().clearWindow(attr, top, left, bottom, right);
        return;
    }
    uint8_t* memory = scrMemory();
    if (memory == nullptr) return;
    int width = right - left + 1;
    int height = bottom - top + 1;
    if (width == kCols) {
        // Whole rows: one run.
        for (int cell = top * kCols; cell < (top + height) * kCols; ++cell) {
            memory[2 * cell] = kBlank;
            memory[2 * cell + 1] = attr;
        }
        return;
    }
    for (int row = top; row <= bottom; ++row)
        for (int cell = row * kCols + left; cell < row * kCols + left + width; ++cell) {
            memory[2 * cell] = kBlank;
            memory[2 * cell + 1] = attr;
        }
}

void scrBox(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr, uint8_t style) {
    if (!consoleState().bordersOn) return;
    // A border needs a cell between opposite corners, and a style from the table; anything else
    // draws nothing, so that no cell outside the rectangle can be written.
    if (right < left + 2 || bottom < top + 2 || style >= kBorderStyles) return;
    if (right >= kCols || bottom >= kRows) return;
    const BorderChars& b = kBorders[style];
    putCell(left, top, b.upperLeft, attr);
    putCell(right, top, b.upperRight, attr);
    putCell(right, bottom, b.lowerRight, attr);
    putCell(left, bottom, b.lowerLeft, attr);
    for (int col = left + 1; col < right; ++col) putCell(col, top, b.horizontal, attr);
    for (int col = left + 1; col < right; ++col) putCell(col, bottom, b.horizontal, attr);
    for (int row = top + 1; row < bottom; ++row) putCell(right, row, b.vertical, attr);
    for (int row = top + 1; row < bottom; ++row) putCell(left, row, b.vertical, attr);
}

void scrWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attr, uint8_t style) {
    scrFillRect(left, top, right, bottom, attr);
    scrBox(left, top, right, bottom, attr, style);
}

void scrPutCentered(uint8_t row, const char* text, uint8_t attr) {
    size_t len = std::strlen(text);
    // Texts of 80 characters or more start left of column 0, in the row above.
    int32_t col = 39 - static_cast<int32_t>(len / 2);
    if (col < INT16_MIN) col = INT16_MIN;
    scrPutText(static_cast<int16_t>(col), row, text, attr);
}

void scrPrintAt(uint8_t col, uint8_t row, const char* text, uint8_t attr) {
    scrPutText(col, row, text, attr);
    // The cursor service takes the column as a byte.
    curSetPos(static_cast<uint8_t>(col + std::strlen(text)), row);
}

void scrSave(ScreenImage& image) {
    const uint8_t* memory = scrMemory();
    if (memory == nullptr) return;
    if (!consoleState().snowCheck) {
        std::memcpy(image.bytes, memory, sizeof image.bytes);
        return;
    }
    for (int cell = 0; cell < kCells; ++cell) {
        scrWaitRetrace();
        image.bytes[2 * cell] = memory[2 * cell];
        image.bytes[2 * cell + 1] = memory[2 * cell + 1];
    }
}

void scrRestore(const ScreenImage& image) {
    uint8_t* memory = scrMemory();
    if (memory == nullptr) return;
    if (!consoleState().snowCheck) {
        std::memcpy(memory, image.bytes, sizeof image.bytes);
        return;
    }
    for (int cell = 0; cell < kCells; ++cell) {
        scrWaitRetrace();
        memory[2 * cell] = image.bytes[2 * cell];
        memory[2 * cell + 1] = image.bytes[2 * cell + 1];
    }
}
