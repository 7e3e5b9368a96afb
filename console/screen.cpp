#include "console/screen.h"

#include <cstring>

#include "console/timing.h"
#include "platform/platform.h"

namespace {

constexpr int kCells = plat::kScreenColumns * plat::kScreenRows;
constexpr uint8_t kBlank = 0x20;

// Display combination codes 00h..0Ch; anything above is taken for a CGA.
constexpr AdapterClass kDisplayCodeClass[] = {
    AdapterNone,  // 00h no display
    AdapterMda,   // 01h MDA
    AdapterCga,   // 02h CGA
    AdapterCga,   // 03h reserved
    AdapterEga,   // 04h EGA colour
    AdapterEga,   // 05h EGA monochrome
    AdapterCga,   // 06h PGA
    AdapterVga,   // 07h VGA monochrome
    AdapterVga,   // 08h VGA colour
    AdapterCga,   // 09h reserved
    AdapterMcga,  // 0Ah MCGA digital colour
    AdapterMcga,  // 0Bh MCGA monochrome
    AdapterMcga,  // 0Ch MCGA analogue colour
};
constexpr int kDisplayCodes = sizeof kDisplayCodeClass / sizeof kDisplayCodeClass[0];

constexpr uint16_t kEgaNoAnswer = 0x0010;
constexpr uint16_t kEquipmentVideoShift = 4;
constexpr uint16_t kEquipmentVideoMask = 0x3;
// Initial video mode of the equipment list, bits 4-5.
constexpr AdapterClass kEquipmentClass[] = {AdapterNone, AdapterCga, AdapterCga, AdapterMda};

constexpr uint8_t kMonoTextMode = 7;
constexpr uint8_t kMinBottomRow = 25;

bool isMonochromeMode(uint8_t mode) { return mode == 0 || mode == 2 || mode == kMonoTextMode; }

uint8_t cursorSetFor(AdapterClass adapter) {
    switch (adapter) {
    case AdapterMda: return 0;
    case AdapterEga:
    case AdapterVga: return 2;
    default: return 1;
    }
}

}  // namespace

void scrDetectAdapter() {
    ConsoleState& cs = consoleState();
    plat::VideoBios& video = plat::video();
    uint8_t code = 0;
    if (video.displayCombination(code)) {
        cs.adapterClass = code < kDisplayCodes ? kDisplayCodeClass[code] : AdapterCga;
        return;
    }
    if (video.egaInformation() != kEgaNoAnswer) {
        cs.adapterClass = AdapterEga;
        return;
    }
    cs.adapterClass = kEquipmentClass[(video.equipmentList() >> kEquipmentVideoShift) & kEquipmentVideoMask];
}

void scrInit() {
    ConsoleState& cs = consoleState();
    plat::VideoBios& video = plat::video();
    scrDetectAdapter();
    cs.cursorSet = cursorSetFor(cs.adapterClass);
    cs.snowCheck = cs.adapterClass == AdapterCga ? 1 : 0;
    uint8_t rows = video.rowsByte();
    cs.bottomRow = rows < kMinBottomRow ? kMinBottomRow : rows;
    uint8_t mode = video.videoMode();
    cs.screenBase = mode == kMonoTextMode ? plat::kMonoTextSegment : plat::kColorTextSegment;
    cs.colorDisplay = isMonochromeMode(mode) ? 0 : 1;
    cs.bordersOn = 1;
    tmrCalibrate();
}

uint8_t* scrMemory() { return plat::video().screenMemory(consoleState().screenBase); }

void scrWaitRetrace() {
    plat::VideoBios& video = plat::video();
    while (!video.inRetrace()) {}
}

void scrWriteCell(int32_t cell, uint8_t ch, uint8_t attr) {
    // The screen is 2000 cells; a run that starts before the first or goes past the last is
    // clipped there rather than written outside the screen.
    if (cell < 0 || cell >= kCells) return;
    uint8_t* memory = scrMemory();
    if (memory == nullptr) return;
    if (consoleState().snowCheck) scrWaitRetrace();
    uint8_t* p = memory + 2 * cell;
    p[0] = ch;
    p[1] = attr;
}

void scrPutText(int16_t col, uint8_t row, const char* text, uint8_t attr) {
    int32_t cell = int32_t{row} * plat::kScreenColumns + col;
    for (const char* p = text; *p != '\0'; ++p, ++cell) scrWriteCell(cell, static_cast<uint8_t>(*p), attr);
}

void scrClear(uint8_t attr) {
    ConsoleState& cs = consoleState();
    if (cs.snowCheck) {
        // The host's window clear clips a bottom row past the screen to its last row.
        plat::video().clearWindow(attr, 0, 0, cs.bottomRow, plat::kScreenColumns - 1);
        return;
    }
    uint8_t* memory = scrMemory();
    if (memory == nullptr) return;
    for (int cell = 0; cell < kCells; ++cell) {
        memory[2 * cell] = kBlank;
        memory[2 * cell + 1] = attr;
    }
}

void curSetPos(uint8_t col, uint8_t row) { plat::video().setCursorPosition(col, row); }

uint8_t curGetCol() {
    uint8_t col = 0, row = 0;
    plat::video().cursorPosition(col, row);
    return col;
}

uint8_t curGetRow() {
    uint8_t col = 0, row = 0;
    plat::video().cursorPosition(col, row);
    return row;
}

void curSetShape(uint8_t index) {
    // An index outside the table names no shape; the cursor is left as it is.
    if (index >= kCursorShapes) return;
    plat::video().setCursorShape(kCursorShapeTable[consoleState().cursorSet % kCursorSets][index]);
}

int curGetShape() {
    uint16_t shape = plat::video().cursorShape();
    const uint16_t* row = kCursorShapeTable[consoleState().cursorSet % kCursorSets];
    for (int index = kCursorShapes - 1; index >= 0; --index)
        if (row[index] == shape) return index;
    return -1;
}
