/*
 * Writes the 80x25 text screen directly as pairs of character and attribute bytes, over the whole
 * buffer or a window whose corners are inclusive.
 */
#include "platform/video.h"

namespace plat {

void fillScreen(uint8_t* cells, uint8_t ch, uint8_t attr) {
    for (int i = 0; i < kScreenBytes; i += 2) {
        cells[i] = ch;
        cells[i + 1] = attr;
    }
}

void clearScreenWindow(uint8_t* cells, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    // top and left need no clamp: past the edge, the loops simply run zero times.
    if (bottom >= kScreenRows) bottom = kScreenRows - 1;
    if (right >= kScreenColumns) right = kScreenColumns - 1;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            uint8_t* cell = cells + cellOffset(col, row);
            cell[0] = ' ';
            cell[1] = attr;
        }
}

}  // namespace plat
