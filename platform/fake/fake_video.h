// Video BIOS fake: a screen at B800h and B000h, answers set as data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace fake {

struct ClearWindowCall {
    uint8_t attr, top, left, bottom, right;
};

class FakeVideo : public plat::VideoBios {
public:
    FakeVideo();
    uint8_t* screenMemory(uint32_t segOff) override;
    bool displayCombination(uint8_t& activeCode) override;
    uint16_t egaInformation() override;
    uint16_t equipmentList() override;
    uint8_t videoMode() override;
    uint8_t rowsByte() override;
    void setCursorPosition(uint8_t col, uint8_t row) override;
    void cursorPosition(uint8_t& col, uint8_t& row) override;
    void setCursorShape(uint16_t shape) override;
    uint16_t cursorShape() override;
    void clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
    bool inRetrace() override;

    // Answers (defaults: a VGA colour adapter in text mode 3, like the host's).
    bool dccSupported = true;
    uint8_t dccCode = plat::kDisplayVgaColor;
    uint16_t egaAnswer = plat::kEgaColor256K;
    uint16_t equipment = plat::kEquipment80x25Color;
    uint8_t mode = plat::kTextMode3;
    uint8_t rows = plat::kRowsLessOne;
    // A second screen reached at this address (a multitasker's shadow buffer); 0 = none.
    uint32_t shadowAddress = 0;

    // Cursor.
    uint8_t cursorCol = 0;
    uint8_t cursorRow = 0;
    uint16_t shape = plat::kCursorShapeUnderline;

    // Records.
    std::vector<ClearWindowCall> clears;
    uint32_t retraceQueries = 0;  // inRetrace calls
    // inRetrace answers false this many times before every true, so the waits are visible.
    uint32_t retraceDelay = 0;

    // Cell access for tests.
    uint8_t* cells() { return memory_ + kGuard; }
    const uint8_t* cells() const { return memory_ + kGuard; }
    uint8_t* shadowCells() { return shadow_ + kGuard; }
    uint8_t charAt(int col, int row) const { return cells()[plat::cellOffset(col, row)]; }
    uint8_t attrAt(int col, int row) const { return cells()[plat::cellOffset(col, row) + 1]; }
    // The characters of columns col..col+len-1 of row, as a string.
    std::string textAt(int col, int row, int len) const;
    // Every cell (ch, attr).
    void fill(uint8_t ch, uint8_t attr);
    // False when anything wrote past either end of a screen.
    bool guardsIntact() const;

private:
    static constexpr int kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;
    uint8_t memory_[kGuard + plat::kScreenBytes + kGuard];
    uint8_t shadow_[kGuard + plat::kScreenBytes + kGuard];
    uint32_t retraceWait_ = 0;
};

}  // namespace fake
