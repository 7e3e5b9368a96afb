// Turns the bytes a terminal sends for its keys into PC key codes (scan code high, character low).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace host {

using plat::kKeyBackspace;
using plat::kKeyEnter;
using plat::kKeyEscape;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPageUp = 0x4900;
inline constexpr uint16_t kKeyPageDown = 0x5100;
inline constexpr uint16_t kKeyInsert = 0x5200;
inline constexpr uint16_t kKeyDelete = 0x5300;
inline constexpr uint16_t kKeyF1 = 0x3B00;  // F1..F10 follow one scan code apart
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;
// A complete sequence the decoder has no PC key for: a key with no character and no scan code.
inline constexpr uint16_t kKeyUnknown = 0x0000;

// The PC key code of an ASCII byte typed on its own (control characters included).
uint16_t keyForAscii(uint8_t byte);

enum class KeyModifier { Shift, Ctrl, Alt };
// The PC code of an extended key (arrows, editing keys, F1..F12) held with a modifier, or
// kKeyUnknown for a key the PC has no such code for.
uint16_t modifiedKey(uint16_t key, KeyModifier modifier);

class KeyDecoder {
public:
    // A byte string the terminal sends for one key (from its terminfo entry). For the three-byte
    // cursor and function key forms ESC O x and ESC [ x, the other form is accepted as well.
    void addSequence(const std::string& bytes, uint16_t key);
    void feed(uint8_t byte);
    // No further byte came within the escape timeout: what waits is taken as typed (a lone ESC
    // is the Esc key).
    void expire();
    // True while an incomplete sequence waits for more bytes.
    bool pending() const { return !input_.empty(); }
    bool takeKey(uint16_t& key);
    bool takeKey(plat::TypedKey& key);

private:
    struct Sequence {
        std::string bytes;
        uint16_t key;
    };
    void decode(bool expired);
    // Bytes used from the front of input_, 0 when more are needed.
    size_t decodeOne(bool expired);
    size_t decodeEscape(bool expired);
    size_t decodeUtf8(bool expired);
    size_t sequenceLength(size_t from, bool& incomplete) const;
    void addOne(const std::string& bytes, uint16_t key);
    void push(uint16_t code, const char* text = nullptr, size_t length = 0);
    // The key of a sequence from the terminal's description at the front of input_ (the longest
    // that matches), 0 bytes when none; *waits when a longer one could still come.
    size_t matchKnown(size_t from, bool expired, uint16_t& code, bool& waits) const;

    std::vector<Sequence> sequences_;
    std::string input_;
    std::deque<plat::TypedKey> keys_;
};

}  // namespace host
