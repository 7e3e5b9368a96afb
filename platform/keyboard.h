// BIOS keyboard services and the keyboard flags byte.
#pragma once
#include <cstdint>

namespace plat {

inline constexpr uint8_t kFlagInsert = 0x80;
inline constexpr uint8_t kFlagCapsLock = 0x40;
inline constexpr uint8_t kFlagNumLock = 0x20;

// Scan codes of the keys the system names.
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanInsert = 0x52;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanEscape = 0x01;

class KeyboardBios {
public:
    virtual ~KeyboardBios() = default;
    // INT 16h AH=01h: true when a key is waiting; the key stays in the buffer.
    virtual bool keyWaiting() = 0;
    // INT 16h AH=00h: waits for and takes the next key: scan code high byte, character low byte.
    virtual uint16_t readKey() = 0;
    // BIOS data byte 0040h:0017h.
    virtual uint8_t& flagsByte() = 0;
    // True when the next prompt's keys arrive as one whole typed line (no key-by-key echo).
    virtual bool lineInput() = 0;
    // Line mode only: up to capacity keys of the input line, Enter excluded; *ended tells whether
    // the line's end (or the end of input) was reached, else the next call goes on with the line.
    virtual int readLineKeys(uint16_t* keys, int capacity, bool* ended) = 0;
};

}  // namespace plat
