// Clock, BIOS tick counter and the calibrated busy loop's pass.
#pragma once
#include <cstdint>

namespace plat {

inline constexpr uint32_t kTicksPerDay = 0x1800B0u;

class Clock {
public:
    virtual ~Clock() = default;
    // INT 21h AH=2Ch.
    virtual void timeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) = 0;
    // INT 21h AH=2Ah.
    virtual void date(uint16_t& year, uint8_t& month, uint8_t& day) = 0;
    // BIOS tick counter 0040h:006Ch: ticks since midnight, about 18.2 a second.
    virtual uint32_t ticks() = 0;
    // One pass of the delay loop (a 200-iteration count-down on the original machine).
    virtual void delayPass() = 0;
    // When every pass lasts a fixed, known time, the passes that fit into 4 ticks; else 0 (measure).
    virtual uint32_t fixedPassesPerFourTicks() = 0;
};

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void toneOn(uint16_t frequencyHz) = 0;
    virtual void toneOff() = 0;
};

}  // namespace plat
