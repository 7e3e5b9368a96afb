#include "platform/host/emulated_video.h"

#include <cstring>

namespace host {

namespace {
constexpr uint8_t kVgaColorDisplay = 0x08;
constexpr uint16_t kEgaPresent = 0x0003;       // BX answered by an EGA/VGA BIOS: colour, 256K
constexpr uint16_t kEquipment80x25Color = 0x0020;
constexpr uint8_t kTextMode3 = 3;
constexpr uint8_t kRowsLessOne = 24;
constexpr uint8_t kBlankAttr = 0x07;
}  // namespace

EmulatedVideo::EmulatedVideo() {
    for (int i = 0; i < plat::kScreenBytes; i += 2) {
        memory_[i] = ' ';
        memory_[i + 1] = kBlankAttr;
    }
}

uint8_t* EmulatedVideo::screenMemory(uint32_t segOff) {
    if (segOff == plat::kColorTextSegment || segOff == plat::kMonoTextSegment) return memory_;
    return nullptr;
}

bool EmulatedVideo::displayCombination(uint8_t& activeCode) {
    activeCode = kVgaColorDisplay;
    return true;
}

uint16_t EmulatedVideo::egaInformation() { return kEgaPresent; }
uint16_t EmulatedVideo::equipmentList() { return kEquipment80x25Color; }
uint8_t EmulatedVideo::videoMode() { return kTextMode3; }
uint8_t EmulatedVideo::rowsByte() { return kRowsLessOne; }

void EmulatedVideo::setCursorPosition(uint8_t col, uint8_t row) {
    cursorCol_ = col;
    cursorRow_ = row;
}

void EmulatedVideo::cursorPosition(uint8_t& col, uint8_t& row) {
    col = cursorCol_;
    row = cursorRow_;
}

void EmulatedVideo::setCursorShape(uint16_t shape) { cursorShape_ = shape; }
uint16_t EmulatedVideo::cursorShape() { return cursorShape_; }

void EmulatedVideo::clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    // The BIOS clips a window that runs past the screen; nothing outside the 4000 bytes is touched.
    if (bottom >= plat::kScreenRows) bottom = plat::kScreenRows - 1;
    if (right >= plat::kScreenColumns) right = plat::kScreenColumns - 1;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            uint8_t* cell = memory_ + 2 * (row * plat::kScreenColumns + col);
            cell[0] = ' ';
            cell[1] = attr;
        }
}

bool EmulatedVideo::inRetrace() { return true; }

}  // namespace host
