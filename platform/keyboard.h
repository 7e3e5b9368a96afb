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

// A key as it came from the host: its PC code and, for a key that types a character, that
// character as host text (UTF-8, or the single byte as it came when it was not UTF-8).
struct TypedKey {
    uint16_t code = 0;
    uint8_t length = 0;
    char text[4] = {};
};

// The host text of a key whose character byte stands for itself (ASCII and the fakes).
inline TypedKey typedKeyOf(uint16_t code) {
    TypedKey key;
    key.code = code;
    const auto character = static_cast<char>(code & 0xFF);
    if (character != 0) {
        key.text[0] = character;
        key.length = 1;
    }
    return key;
}

class KeyboardBios {
public:
    virtual ~KeyboardBios() = default;
    // INT 16h AH=01h: true when a key is waiting; the key stays in the buffer.
    virtual bool keyWaiting() = 0;
    // INT 16h AH=00h: waits for and takes the next key: scan code high byte, character low byte.
    virtual uint16_t readKey() = 0;
    // readKey, with the character's host text.
    virtual TypedKey readTypedKey() { return typedKeyOf(readKey()); }
    // BIOS data byte 0040h:0017h.
    virtual uint8_t& flagsByte() = 0;
    // True when the next prompt's keys arrive as one whole typed line (no key-by-key echo).
    virtual bool lineInput() = 0;
    // Line mode only: up to capacity keys of the input line, Enter excluded; *ended tells whether
    // the line's end (or the end of input) was reached, else the next call goes on with the line.
    virtual int readLineKeys(TypedKey* keys, int capacity, bool* ended) = 0;
    // Line mode: the line about to be read takes at most maxChars characters (a keyboard that
    // shows the typing itself shows no more than that).
    virtual void lineLimit(int maxChars) { (void)maxChars; }
    // True when no key that a countdown could take can come any more: input that is not a
    // terminal has ended, and no ESC stands next in what was read of it.
    virtual bool keysEnded() { return false; }
};

}  // namespace plat
