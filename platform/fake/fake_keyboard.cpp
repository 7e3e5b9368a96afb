/*
 * Plays scripted keys and typed lines back to code that polls or reads the keyboard. Polling and
 * reading look only at the front key, so a later key stays hidden until the one before it is
 * taken, even when its own release time has passed. Nothing here blocks: when no key is ready, an
 * ESC ends the wait and starved is set.
 */
#include "platform/fake/fake_keyboard.h"

#include "platform/fake/fake_clock.h"

namespace fake {

bool FakeKeyboard::keyWaiting() {
    ++polls;
    if (!keys.empty() && (clock == nullptr || keys.front().releaseAt <= clock->now())) {
        idlePolls_ = 0;
        return true;
    }
    if (++idlePolls_ >= pollLimit) {
        // The script has run dry while the code still waits: end the wait with ESC.
        starved = true;
        idlePolls_ = 0;
        // Release time 0 makes the ESC ready at once, ahead of a key that is still waiting for the
        // clock.
        keys.push_front({kKeyEscape, 0, {}});
        return true;
    }
    return false;
}

uint16_t FakeKeyboard::readKey() { return readTypedKey().code; }

plat::TypedKey FakeKeyboard::readTypedKey() {
    ++reads;
    if (keys.empty() || (clock != nullptr && keys.front().releaseAt > clock->now())) {
        // A real read would wait for a key; the script has none to give yet.
        starved = true;
        // A front key that is not yet released stays queued for a later read.
        taken.push_back(kKeyEscape);
        return plat::typedKeyOf(kKeyEscape);
    }
    const ScriptedKey scripted = keys.front();
    keys.pop_front();
    taken.push_back(scripted.key);
    plat::TypedKey key = plat::typedKeyOf(scripted.key);
    // Text that does not fit key.text is left out whole, never cut inside a character.
    if (!scripted.text.empty() && scripted.text.size() <= sizeof key.text) {
        scripted.text.copy(key.text, scripted.text.size());
        key.length = static_cast<uint8_t>(scripted.text.size());
    }
    return key;
}

int FakeKeyboard::readLineKeys(plat::TypedKey* out, int capacity, bool* ended) {
    *ended = true;
    if (lines.empty()) return 0;
    std::vector<uint16_t>& line = lines.front();
    int n = 0;
    while (n < capacity && static_cast<size_t>(n) < line.size()) {
        out[n] = plat::typedKeyOf(line[static_cast<size_t>(n)]);
        ++n;
    }
    // With capacity 3, a line of 5 keys gives 3 and keeps 2 with ended false; the next call gives
    // those 2 and drops the line.
    if (static_cast<size_t>(n) < line.size()) {
        line.erase(line.begin(), line.begin() + n);
        *ended = false;
    } else {
        lines.pop_front();
    }
    return n;
}

void FakeKeyboard::pushText(const std::string& text, uint32_t releaseAt) {
    for (char c : text) pushKey(keyOf(0, static_cast<uint8_t>(c)), releaseAt);
}

}  // namespace fake
