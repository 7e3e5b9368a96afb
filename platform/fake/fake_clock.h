// Clock and speaker fakes: time that moves only when the test or the code under test moves it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace fake {

inline constexpr uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;

class FakeClock : public plat::Clock {
public:
    void timeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) override;
    void date(uint16_t& year, uint8_t& month, uint8_t& day) override;
    uint32_t ticks() override;
    void delayPass() override;
    uint32_t fixedPassesPerFourTicks() override { return fixedPasses; }

    // Time of day, in hundredths of a second since midnight; wraps at midnight (the date stays).
    void setTime(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths = 0);
    void setDate(uint16_t y, uint8_t m, uint8_t d) {
        year = y;
        month = m;
        day = d;
    }
    uint32_t now() const { return now_; }
    void advance(uint32_t hundredths);

    // Added to the time after every timeOfDay read.
    uint32_t stepPerRead = 0;
    // Every this many delay passes the time moves one hundredth (0: passes take no time).
    uint32_t passesPerHundredth = 0;

    uint16_t year = 2000;
    uint8_t month = 1;
    uint8_t day = 1;

    // Tick counter, independent of the time of day; wraps to 0 at the midnight count.
    uint32_t tickCount = 0;
    // The counter moves one tick every this many ticks() reads (0: never by reading).
    uint32_t readsPerTick = 6;
    // The counter moves one tick every this many delay passes (0: never by passes).
    uint32_t passesPerTick = 0;
    // Answer of fixedPassesPerFourTicks; 0 makes the calibration measure.
    uint32_t fixedPasses = 0;

    // Records.
    uint64_t delayPasses = 0;
    uint32_t timeReads = 0;
    uint32_t tickReads = 0;

private:
    void tick();
    uint32_t now_ = 0;
    uint32_t readPhase_ = 0;
    uint32_t passPhase_ = 0;
    uint32_t passTimePhase_ = 0;
};

struct ToneEvent {
    bool on;             // toneOn (true) or toneOff (false)
    uint16_t frequency;  // toneOn only
    uint64_t atPass;     // the clock's delayPasses at the moment (0 without a clock)
};

class FakeSpeaker : public plat::Speaker {
public:
    void toneOn(uint16_t frequencyHz) override;
    void toneOff() override;
    bool sounding = false;
    std::vector<ToneEvent> events;
    FakeClock* clock = nullptr;
};

}  // namespace fake
