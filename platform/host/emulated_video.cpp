/*
 * Answers the display queries with constants that describe one fixed colour screen, and keeps its
 * cells in a memory array that the constructor blanks before anything can read it.
 */
#include "platform/host/emulated_video.h"

namespace host {

EmulatedVideo::EmulatedVideo() { plat::fillScreen(memory_, ' ', plat::kBlankAttr); }

uint8_t* EmulatedVideo::screenMemory(uint32_t segOff) {
    // Both segments lead to the same buffer. The whole value is compared, so an address further
    // inside a segment gives null.
    if (segOff == plat::kColorTextSegment || segOff == plat::kMonoTextSegment) return memory_;
    return nullptr;
}

bool EmulatedVideo::displayCombination(uint8_t& activeCode) {
    activeCode = plat::kDisplayVgaColor;
    return true;
}

uint16_t EmulatedVideo::egaInformation() { return plat::kEgaColor256K; }
uint16_t EmulatedVideo::equipmentList() { return plat::kEquipment80x25Color; }
uint8_t EmulatedVideo::videoMode() { return plat::kTextMode3; }
uint8_t EmulatedVideo::rowsByte() { return plat::kRowsLessOne; }

void EmulatedVideo::setCursorShape(uint16_t shape) { cursorShape_ = shape; }
uint16_t EmulatedVideo::cursorShape() { return cursorShape_; }

void EmulatedVideo::clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    plat::clearScreenWindow(memory_, attr, top, left, bottom, right);
}

// A wait for retrace to begin ends at once; a loop waiting for it to end would not.
bool EmulatedVideo::inRetrace() { return true; }

}  // namespace host
