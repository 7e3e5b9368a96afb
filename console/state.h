// The console's program-wide values: one record, zero until conInit has run.
#pragma once
#include <array>
#include <cstdint>

enum AdapterClass : uint16_t {
    AdapterNone = 0,
    AdapterMda = 1,
    AdapterCga = 2,
    AdapterEga = 3,
    AdapterVga = 4,
    AdapterMcga = 5,
};

enum MultitaskerKind : uint16_t {
    MtNone = 0,
    MtDoubleDos = 2,
    MtDesqview = 4,
    MtPcMos = 6,
    MtWindows = 8,
};

// Display roles of the palette; only the named ones have readers, the rest are carried as data.
enum PaletteRole : uint8_t {
    PalWindow = 0,
    PalStatus = 1,
    PalError = 2,
    PalDetail = 10,
    PalPrompt = 13,
};
inline constexpr int kPaletteRoles = 23;
using Palette = std::array<uint8_t, kPaletteRoles>;

// Columns of the cursor shape table.
enum CursorShape : uint8_t {
    CursorHidden = 0,
    CursorUnderline = 1,
    CursorBlock = 2,
    CursorHalfBlock = 3,
};

// Rows of the border character table.
enum BoxStyle : uint8_t {
    BoxBlank = 0,
    BoxSingle = 1,
    BoxDouble = 2,
    BoxDoubleHoriz = 3,
    BoxDoubleVert = 4,
};

struct ConsoleState {
    // Screen and cursor.
    uint32_t screenBase = 0;  // segment:offset of cell (0, 0)
    AdapterClass adapterClass = AdapterNone;
    uint8_t colorDisplay = 0;
    uint8_t snowCheck = 0;  // 1: wait for retrace before every cell, clear through the BIOS
    uint8_t bottomRow = 0;  // bottom row handed to the BIOS window clear
    uint8_t cursorSet = 0;  // row of the cursor shape table, 0..2
    uint8_t bordersOn = 0;
    // Settings.
    Palette palette{};
    uint8_t clockOn = 0;
    uint8_t statusOn = 0;
    uint32_t kbdFlags = 0;  // segment:offset of the keyboard flags byte
    // Change detection of the status line.
    uint8_t lastKbdFlags = 0;
    uint8_t lastSecond = 0;
    // Timing.
    uint16_t delayFactor = 0;  // delay-loop passes per 10 ms
    // Host multitasker.
    MultitaskerKind multitasker = MtNone;
    uint32_t idleEntry = 0;
    uint8_t skipDoubleDosProbe = 0;
};

ConsoleState& consoleState();
