// The host's text display: a VGA colour adapter in 80x25 text mode 3, kept in memory.
#pragma once
#include <cstdint>

#include "platform/video.h"

namespace host {

// Final, with the cursor calls inline: the full-screen stream reaches them for every count.
class EmulatedVideo final : public plat::VideoBios {
public:
    EmulatedVideo();
    uint8_t* screenMemory(uint32_t segOff) override;
    bool displayCombination(uint8_t& activeCode) override;
    uint16_t egaInformation() override;
    uint16_t equipmentList() override;
    uint8_t videoMode() override;
    uint8_t rowsByte() override;
    void setCursorPosition(uint8_t col, uint8_t row) override {
        cursorCol_ = col;
        cursorRow_ = row;
    }
    void cursorPosition(uint8_t& col, uint8_t& row) override {
        col = cursorCol_;
        row = cursorRow_;
    }
    void setCursorShape(uint16_t shape) override;
    uint16_t cursorShape() override;
    void clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
    bool inRetrace() override;

    // Cells and cursor as the renderer reads them.
    const uint8_t* cells() const { return memory_; }
    uint8_t* cells() { return memory_; }
    uint8_t cursorCol() const { return cursorCol_; }
    uint8_t cursorRow() const { return cursorRow_; }

private:
    uint8_t memory_[plat::kScreenBytes];
    uint8_t cursorCol_ = 0;
    uint8_t cursorRow_ = 0;
    uint16_t cursorShape_ = plat::kCursorShapeUnderline;
};

}  // namespace host
