// Calibrated busy-loop delays and the PC speaker tone.
#pragma once
#include <cstdint>

// delayFactor for a count of delay-loop passes measured over 4 timer ticks.
uint16_t tmrFactorFromCount(uint32_t count);
// Measures the delay loop against the tick counter and sets delayFactor.
void tmrCalibrate();
// About n hundredths of a second: n * delayFactor passes, no clock reads, no yielding.
void tmrDelay(uint16_t n);
void sndTone(uint16_t freq, uint16_t duration);
// 300 Hz for 20 delay units.
void sndBeep();
