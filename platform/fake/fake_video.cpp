/*
 * Stands in for the video BIOS with two in-memory screens and answers taken from public fields.
 * Each screen lies between two guard strips of a known byte, which guardsIntact checks for writes
 * past either end. Cursor calls only store and return values, while window clears are both
 * recorded and carried out on the main screen.
 */
#include "platform/fake/fake_video.h"

#include <cstring>

namespace fake {

FakeVideo::FakeVideo() {
    // Covers the guards and the cells; the fills must come afterwards, or the cells would be left
    // holding the guard byte.
    std::memset(memory_, kGuardByte, sizeof memory_);
    std::memset(shadow_, kGuardByte, sizeof shadow_);
    fill(' ', plat::kBlankAttr);
    plat::fillScreen(shadowCells(), ' ', plat::kBlankAttr);
}

uint8_t* FakeVideo::screenMemory(uint32_t segOff) {
    // Both text segments lead to the same cells, and they win over a shadowAddress set to the same
    // value.
    if (segOff == plat::kColorTextSegment || segOff == plat::kMonoTextSegment) return cells();
    if (shadowAddress != 0 && segOff == shadowAddress) return shadowCells();
    return nullptr;
}

bool FakeVideo::displayCombination(uint8_t& activeCode) {
    if (!dccSupported) return false;
    activeCode = dccCode;
    return true;
}

uint16_t FakeVideo::egaInformation() { return egaAnswer; }
uint16_t FakeVideo::equipmentList() { return equipment; }
uint8_t FakeVideo::videoMode() { return mode; }
uint8_t FakeVideo::rowsByte() { return rows; }

void FakeVideo::setCursorPosition(uint8_t col, uint8_t row) {
    cursorCol = col;
    cursorRow = row;
}

void FakeVideo::cursorPosition(uint8_t& col, uint8_t& row) {
    col = cursorCol;
    row = cursorRow;
}

void FakeVideo::setCursorShape(uint16_t newShape) { shape = newShape; }
uint16_t FakeVideo::cursorShape() { return shape; }

void FakeVideo::clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    clears.push_back({attr, top, left, bottom, right});
    plat::clearScreenWindow(cells(), attr, top, left, bottom, right);
}

bool FakeVideo::inRetrace() {
    ++retraceQueries;
    // With retraceDelay 2 the answers run false, false, true, then repeat; with 0 each answer is
    // true.
    if (retraceWait_ < retraceDelay) {
        ++retraceWait_;
        return false;
    }
    retraceWait_ = 0;
    return true;
}

std::string FakeVideo::textAt(int col, int row, int len) const {
    std::string text;
    // The range is not checked, so the caller must keep it on the screen.
    for (int i = 0; i < len; ++i) text += static_cast<char>(cells()[plat::cellOffset(col + i, row)]);
    return text;
}

void FakeVideo::fill(uint8_t ch, uint8_t attr) { plat::fillScreen(cells(), ch, attr); }

bool FakeVideo::guardsIntact() const {
    // The shadow screen is checked even when shadowAddress is 0.
    for (const uint8_t* screen : {memory_, shadow_})
        for (int i = 0; i < kGuard; ++i)
            if (screen[i] != kGuardByte || screen[kGuard + plat::kScreenBytes + i] != kGuardByte) return false;
    return true;
}

}  // namespace fake
