// Turns the bytes a terminal sends for its keys into PC key codes (scan code high, character low).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace host {

inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyEscape = 0x011B;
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
inline constexpr uint16_t kKeyF1 = 0x3B00;   // F1..F10 follow one scan code apart
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;

// The PC key code of an ASCII byte typed on its own (control characters included).
uint16_t keyForAscii(uint8_t byte);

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
    void addOne(const std::string& bytes, uint16_t key);

    std::vector<Sequence> sequences_;
    std::string input_;
    std::deque<uint16_t> keys_;
};

}  // namespace host
