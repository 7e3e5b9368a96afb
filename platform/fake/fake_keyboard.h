// Keyboard fake: scripted keys, each released at a fake-clock time, a flags byte, typed lines.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace fake {

class FakeClock;

struct ScriptedKey {
    uint16_t key;        // scan code high byte, character low byte
    uint32_t releaseAt;  // fake-clock hundredths since midnight from which the key is waiting
    std::string text;    // the character as the host typed it; empty: the character byte itself
};

using plat::keyOf;
using plat::kKeyEnter;
using plat::kKeyEscape;
inline constexpr uint16_t kKeyF1 = keyOf(plat::kScanF1, 0);

class FakeKeyboard : public plat::KeyboardBios {
public:
    bool keyWaiting() override;
    uint16_t readKey() override;
    plat::TypedKey readTypedKey() override;
    uint8_t& flagsByte() override { return flags; }
    bool lineInput() override { return lineMode; }
    int readLineKeys(plat::TypedKey* keys, int capacity, bool* ended) override;
    bool keysEnded() override { return inputEnded && (keys.empty() || keys.front().key != kKeyEscape); }

    // releaseAt 0: waiting at once. Without a clock every key is waiting at once.
    void pushKey(uint16_t key, uint32_t releaseAt = 0) { keys.push_back({key, releaseAt, {}}); }
    // A character typed on the host as text (UTF-8) that reaches the PC side as code.
    void pushTyped(uint16_t code, const std::string& text) { keys.push_back({code, 0, text}); }
    // Each character as a key with scan code 0.
    void pushText(const std::string& text, uint32_t releaseAt = 0);

    std::deque<ScriptedKey> keys;
    FakeClock* clock = nullptr;
    uint8_t flags = 0;

    // Input that is not a terminal has ended: the scripted keys are all that will come.
    bool inputEnded = false;

    bool lineMode = false;
    std::deque<std::vector<uint16_t>> lines;  // readLineKeys takes one per call; none left: 0

    // A wait that polls this many times in a row without a key gets an ESC instead of hanging
    // the test; starved records that it happened.
    uint32_t pollLimit = 1000000;
    bool starved = false;

    uint32_t polls = 0;
    uint32_t reads = 0;
    std::vector<uint16_t> taken;  // every key readKey returned

private:
    uint32_t idlePolls_ = 0;
};

}  // namespace fake
