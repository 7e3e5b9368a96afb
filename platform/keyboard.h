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

// Characters: those of the keys the system names, and the printable range, which runs from the
// space up with Delete left out (the bytes from 80h up are characters of the code page).
inline constexpr uint8_t kCharBackspace = 0x08;
inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharEscape = 0x1B;
inline constexpr uint8_t kCharFirstPrintable = 0x20;
inline constexpr uint8_t kCharDelete = 0x7F;
constexpr bool isPrintable(uint8_t c) { return c >= kCharFirstPrintable && c != kCharDelete; }
constexpr bool isPrintableAscii(char32_t c) { return c >= kCharFirstPrintable && c < kCharDelete; }

// A key as the BIOS returns it: scan code high byte, character low byte (0 for an extended key).
constexpr uint16_t keyOf(uint8_t scan, uint8_t character) { return static_cast<uint16_t>(scan << 8 | character); }
constexpr uint8_t keyCharacter(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }
constexpr uint8_t keyScan(uint16_t key) { return static_cast<uint8_t>(key >> 8); }
inline constexpr uint16_t kKeyEnter = keyOf(kScanEnter, kCharEnter);
inline constexpr uint16_t kKeyBackspace = keyOf(kScanBackspace, kCharBackspace);
inline constexpr uint16_t kKeyEscape = keyOf(kScanEscape, kCharEscape);

// What a key does to a line typed at a prompt: Enter ends it, Backspace (or Left) takes back the
// last character, a printable character is taken, and every other key is ignored: Tab, Esc,
// Ctrl-C and the like would put control bytes into a file name, which DOS never made.
enum class LineKey { Take, Erase, End, Ignore };
constexpr LineKey lineKeyOf(uint16_t key) {
    const uint8_t character = keyCharacter(key);
    const uint8_t scan = keyScan(key);
    if (character == kCharEnter) return LineKey::End;
    if (character == kCharBackspace || (character == 0 && (scan == kScanBackspace || scan == kScanLeft)))
        return LineKey::Erase;
    return isPrintable(character) ? LineKey::Take : LineKey::Ignore;
}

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
    const auto character = static_cast<char>(keyCharacter(code));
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
