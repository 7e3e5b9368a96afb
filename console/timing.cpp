#include "console/timing.h"

#include "console/state.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kMeasureTicks = 4;
// Ticks whose high word is 18h or more lie within about 10 seconds of the midnight reset.
constexpr uint32_t kNearMidnight = 0x180000u;
constexpr uint32_t kLowWord = 0xFFFFu;
// 10 ms over the 4 ticks (about 219.7 ms) of the measurement.
constexpr uint64_t kFactorNumerator = 455;
constexpr uint64_t kFactorDenominator = 10000;
constexpr uint16_t kBeepHz = 300;
constexpr uint16_t kBeepUnits = 20;

uint32_t measurePasses() {
    plat::Clock& clock = plat::clock();
    uint32_t target = 0;
    do {
        // Start on a fresh tick.
        uint32_t low = clock.ticks() & kLowWord;
        while ((clock.ticks() & kLowWord) == low) {}
        target = clock.ticks() + kMeasureTicks;
        // So close to midnight the counter would be reset before reaching the target: go on
        // tick by tick until it has been.
    } while (target >= kNearMidnight);
    uint32_t count = 0;
    do {
        ++count;
        clock.delayPass();
    } while (clock.ticks() < target);
    return count;
}

}  // namespace

uint16_t tmrFactorFromCount(uint32_t count) {
    // A machine so fast that the factor no longer fits 16 bits gets the largest one rather than
    // a wrapped, far too short one.
    uint64_t factor = count * kFactorNumerator / kFactorDenominator;
    return factor > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(factor);
}

void tmrCalibrate() {
    // A host whose pass takes a fixed, known time says how many fit; nothing to measure then.
    uint32_t count = plat::clock().fixedPassesPerFourTicks();
    if (count == 0) count = measurePasses();
    consoleState().delayFactor = tmrFactorFromCount(count);
}

void tmrDelay(uint16_t n) {
    if (n == 0) return;
    uint32_t passes = uint32_t{n} * consoleState().delayFactor;
    plat::Clock& clock = plat::clock();
    for (; passes != 0; --passes) clock.delayPass();
}

void sndTone(uint16_t freq, uint16_t duration) {
    plat::Speaker& speaker = plat::speaker();
    speaker.toneOn(freq);
    tmrDelay(duration);
    speaker.toneOff();
}

void sndBeep() { sndTone(kBeepHz, kBeepUnits); }
