// The host's clock: local time, a BIOS-rate tick counter, a fixed-length delay pass.
#pragma once
#include "platform/clock.h"

namespace host {

class HostClock : public plat::Clock {
public:
    void timeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) override;
    void date(uint16_t& year, uint8_t& month, uint8_t& day) override;
    uint32_t ticks() override;
    void delayPass() override;
    uint32_t fixedPassesPerFourTicks() override;
};

// A speaker that makes no sound (plain mode: nothing but the program's text may reach the streams).
class SilentSpeaker : public plat::Speaker {
public:
    void toneOn(uint16_t) override {}
    void toneOff() override {}
};

}  // namespace host
