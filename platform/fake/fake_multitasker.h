// Multitasker fake: counts the idle calls and lets each one move the fake clock on.
#pragma once
#include <cstdint>

#include "platform/fake/fake_clock.h"
#include "platform/process.h"

namespace fake {

class FakeMultitasker : public plat::Multitasker {
public:
    void yield() override;
    uint32_t yields = 0;
    // Every yield moves this clock on by advancePerYield hundredths, so that waits on the clock
    // end by themselves (the fixture connects the clock).
    FakeClock* clock = nullptr;
    uint32_t advancePerYield = 1;
    void (*onYield)() = nullptr;
};

}  // namespace fake
