/*
 * Keeps a time of day and a separate tick counter that move through reads, delay passes or direct
 * calls. The phase counters collect reads or passes until a step is due. A read returns the value
 * from before the step it causes. FakeSpeaker stamps its events with the clock's delayPasses.
 */
#include "platform/fake/fake_clock.h"

namespace fake {

void FakeClock::timeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
    ++timeReads;
    uint32_t t = now_;
    hundredths = static_cast<uint8_t>(t % 100);
    t /= 100;
    seconds = static_cast<uint8_t>(t % 60);
    t /= 60;
    minutes = static_cast<uint8_t>(t % 60);
    hours = static_cast<uint8_t>(t / 60);
    advance(stepPerRead);
}

void FakeClock::date(uint16_t& y, uint8_t& m, uint8_t& d) {
    y = year;
    m = month;
    d = day;
}

void FakeClock::setTime(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths) {
    now_ = ((uint32_t{hours} * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

void FakeClock::advance(uint32_t hundredths) {
    // The sum is formed in 64 bits, so a large step cannot overflow before the wrap.
    now_ = static_cast<uint32_t>((uint64_t{now_} + hundredths) % kHundredthsPerDay);
}

void FakeClock::tick() {
    ++tickCount;
    if (tickCount >= plat::kTicksPerDay) tickCount = 0;
}

// With readsPerTick 6 and the counter at 0, six reads return 0 and the seventh returns 1.
uint32_t FakeClock::ticks() {
    ++tickReads;
    uint32_t value = tickCount;
    if (readsPerTick != 0 && ++readPhase_ >= readsPerTick) {
        readPhase_ = 0;
        tick();
    }
    return value;
}

void FakeClock::delayPass() {
    ++delayPasses;
    if (passesPerTick != 0 && ++passPhase_ >= passesPerTick) {
        passPhase_ = 0;
        tick();
    }
    if (passesPerHundredth != 0 && ++passTimePhase_ >= passesPerHundredth) {
        passTimePhase_ = 0;
        advance(1);
    }
}

void FakeSpeaker::toneOn(uint16_t frequencyHz) {
    sounding = true;
    events.push_back({true, frequencyHz, clock ? clock->delayPasses : 0});
}

void FakeSpeaker::toneOff() {
    sounding = false;
    events.push_back({false, 0, clock ? clock->delayPasses : 0});
}

}  // namespace fake
