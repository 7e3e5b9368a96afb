// Video BIOS, screen memory and the BIOS data bytes of the display.
#pragma once
#include <cstdint>

namespace plat {

inline constexpr uint32_t kColorTextSegment = 0xB8000000u;  // B800h:0000h
inline constexpr uint32_t kMonoTextSegment = 0xB0000000u;   // B000h:0000h
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;
// A cursor shape with this bit of its first scan line set shows no cursor.
inline constexpr uint16_t kCursorShapeOff = 0x2000;

// The adapter the host emulates and the fakes answer as by default: VGA colour, 80x25 text mode 3.
inline constexpr uint8_t kDisplayVgaColor = 0x08;  // display combination code
inline constexpr uint16_t kEgaColor256K = 0x0003;  // BX of the EGA information call
inline constexpr uint16_t kEquipment80x25Color = 0x0020;
inline constexpr uint8_t kTextMode3 = 3;
inline constexpr uint8_t kRowsLessOne = kScreenRows - 1;
inline constexpr uint16_t kCursorShapeUnderline = 0x0607;
inline constexpr uint8_t kBlankAttr = 0x07;  // what the screen is blanked with at start

// Where the cell at col, row starts in screen memory: its character, then its attribute.
constexpr int cellOffset(int col, int row) { return 2 * (row * kScreenColumns + col); }
// Every cell of the screen at cells the character ch in attr.
void fillScreen(uint8_t* cells, uint8_t ch, uint8_t attr);
// What INT 10h AX=0600h does to the screen at cells: the window blanked with attr, clipped to
// the screen, so that nothing outside its bytes is touched.
void clearScreenWindow(uint8_t* cells, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

class VideoBios {
public:
    virtual ~VideoBios() = default;
    // The 4000-byte text screen behind a segment:offset address, or nullptr for any other address.
    virtual uint8_t* screenMemory(uint32_t segOff) = 0;
    // INT 10h AX=1A00h: true when supported (AL=1Ah), activeCode = BL.
    virtual bool displayCombination(uint8_t& activeCode) = 0;
    // INT 10h AH=12h BX=0010h: the BX that comes back (0010h when no EGA answers).
    virtual uint16_t egaInformation() = 0;
    // INT 11h: the equipment list word.
    virtual uint16_t equipmentList() = 0;
    // INT 10h AH=0Fh: current video mode.
    virtual uint8_t videoMode() = 0;
    // BIOS data byte 0040h:0084h: text rows less one (0 on old adapters).
    virtual uint8_t rowsByte() = 0;
    // INT 10h AH=02h / AH=03h, page 0.
    virtual void setCursorPosition(uint8_t col, uint8_t row) = 0;
    virtual void cursorPosition(uint8_t& col, uint8_t& row) = 0;
    // INT 10h AH=01h / AH=03h CX.
    virtual void setCursorShape(uint16_t shape) = 0;
    virtual uint16_t cursorShape() = 0;
    // INT 10h AX=0600h: blanks the window with attr; coordinates are clipped to the screen.
    virtual void clearWindow(uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) = 0;
    // Display status register 03DAh bit 0.
    virtual bool inRetrace() = 0;
};

}  // namespace plat
