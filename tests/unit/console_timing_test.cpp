/*
 * Checks the delay loop and the sounds timed by it. tmrCalibrate() counts loop passes over four
 * timer ticks, tmrFactorFromCount() turns the count into delayFactor, and tmrDelay(n) runs n times
 * that many passes; sndTone() and sndBeep() last as long as such a delay. The fake clock counts
 * passes instead of spending time, so the expected numbers are exact.
 */
#include <gtest/gtest.h>

#include "console/state.h"
#include "console/timing.h"
#include "tests/support/fake_console.h"

namespace {

TEST(Timing, FactorIsPassesPerTenMilliseconds) {
    struct Case {
        uint32_t count;
        uint16_t factor;
    };
    // Four ticks at 18.2 per second last about 219.8 ms, so the factor is the count divided by
    // 21.98, rounded down: 43 gives 1 and 44 gives 2. The result must fit 16 bits: 1440361 would
    // give 65536 and is held at 65535.
    const Case cases[] = {{0, 0},     {21, 0},     {22, 1},          {43, 1},          {44, 2},
                          {2197, 99}, {2200, 100}, {1440340, 65535}, {1440361, 65535}, {100000000, 65535}};
    for (const Case& c : cases) EXPECT_EQ(tmrFactorFromCount(c.count), c.factor) << c.count;
}

TEST(Timing, CalibrationCountsThePassesOfFourTicks) {
    // Reading the counter moves it on every readsPerTick reads; the measurement starts on a fresh
    // tick, so 4 * readsPerTick - 1 passes fit before the target.
    struct Case {
        uint32_t readsPerTick;
        uint64_t passes;
        uint16_t factor;
    };
    // With 6 reads per tick, 4 * 6 - 1 = 23 passes, and 23 / 21.98 gives 1. With 5 reads there are
    // 19 passes, too few for a factor of 1.
    const Case cases[] = {{6, 23, 1}, {5, 19, 0}, {550, 2199, 100}, {2000, 7999, 363}};
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.clock.tickCount = 1000;
        fc.clock.readsPerTick = c.readsPerTick;
        tmrCalibrate();
        EXPECT_EQ(fc.clock.delayPasses, c.passes) << c.readsPerTick;
        EXPECT_EQ(consoleState().delayFactor, c.factor) << c.readsPerTick;
    }
}

TEST(Timing, CalibrationNearMidnightWaitsForTheReset) {
    // The first fresh tick decides: one whose target (tick + 4) reaches 180000h waits for midnight.
    struct Case {
        uint32_t start;
        bool waits;
    };
    const Case cases[] = {
        {0x17FFFA, false},  // measures on tick 17FFFBh, target 17FFFFh
        {0x17FFFB, true},   // tick 17FFFCh, 180 ticks before the reset: target 180000h
        {0x1800AF, true},   // the last tick before the reset
    };
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        fc.clock.tickCount = c.start;
        fc.clock.readsPerTick = 3;
        tmrCalibrate();
        SCOPED_TRACE(testing::Message() << std::hex << c.start);
        EXPECT_EQ(fc.clock.delayPasses, 11u);  // 4 * 3 - 1: no pass counted while waiting
        // After the reset the counter starts again from 0, so a run that waited ends a few ticks
        // past it; one that did not wait is still near the end of the day.
        if (c.waits)
            EXPECT_LT(fc.clock.tickCount, 10u);
        else
            EXPECT_GT(fc.clock.tickCount, 0x170000u);
    }
}

TEST(Timing, FixedPassCountIsUsedWithoutMeasuring) {
    fake::FakeConsole fc;
    fc.clock.fixedPasses = 2197;
    tmrCalibrate();
    EXPECT_EQ(consoleState().delayFactor, 99);
    // With a fixed count the tick counter is not even read.
    EXPECT_EQ(fc.clock.tickReads, 0u);
    EXPECT_EQ(fc.clock.delayPasses, 0u);
}

TEST(Timing, DelayRunsNTimesFactorPassesWithoutClockOrIdle) {
    struct Case {
        uint16_t factor;
        uint16_t n;
        uint64_t passes;
    };
    // The last product, 3 * 65535 = 196605, does not fit 16 bits, so it must be formed in a wider
    // type.
    const Case cases[] = {{100, 0, 0}, {0, 25, 0}, {0, 0, 0}, {1, 25, 25}, {99, 25, 2475}, {3, 65535, 196605}};
    for (const Case& c : cases) {
        fake::FakeConsole fc;
        consoleState().delayFactor = c.factor;
        tmrDelay(c.n);
        EXPECT_EQ(fc.clock.delayPasses, c.passes) << c.factor << " " << c.n;
        EXPECT_EQ(fc.clock.tickReads, 0u);
        EXPECT_EQ(fc.clock.timeReads, 0u);
        // A delay is a pure busy wait: it reads neither clock nor ticks and never yields.
        EXPECT_EQ(fc.multitasker.yields, 0u);
    }
}

TEST(Timing, BeepIs300HzFor20UnitsAndLeavesTheSpeakerOff) {
    fake::FakeConsole fc;
    consoleState().delayFactor = 7;
    sndBeep();
    // Stops the test here if events are missing, as the next lines index them.
    ASSERT_EQ(fc.speaker.events.size(), 2u);
    EXPECT_TRUE(fc.speaker.events[0].on);
    EXPECT_EQ(fc.speaker.events[0].frequency, 300);
    EXPECT_FALSE(fc.speaker.events[1].on);
    // 20 units at 7 passes each; the tone of 3 units below takes 21.
    EXPECT_EQ(fc.speaker.events[1].atPass - fc.speaker.events[0].atPass, 140u);
    EXPECT_FALSE(fc.speaker.sounding);

    sndTone(1000, 3);
    ASSERT_EQ(fc.speaker.events.size(), 4u);
    EXPECT_EQ(fc.speaker.events[2].frequency, 1000);
    EXPECT_EQ(fc.speaker.events[3].atPass - fc.speaker.events[2].atPass, 21u);
}

}  // namespace
