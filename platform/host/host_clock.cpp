/*
 * Reads the system's real-time clock, as local time, for the time, the date and the ticks, and the
 * monotonic clock for the delay, so that setting the system's time neither stretches nor cuts
 * short a running pass.
 */
#include "platform/host/host_clock.h"

#include <ctime>

namespace host {

namespace {

// On a host the delay loop's pass is a fixed busy wait, so the delay no longer depends
// on the processor's speed and the start-up needs no quarter-second measurement.
constexpr long kPassNanoseconds = 100000;
constexpr uint64_t kNanosPerSecond = 1000000000ull;
constexpr uint64_t kSecondsPerDay = 86400;

struct tm localNow(long* nanoseconds = nullptr) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    // From the same reading as the seconds, so the fraction belongs to the second it is returned
    // with.
    if (nanoseconds) *nanoseconds = now.tv_nsec;
    return local;
}

uint64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

void HostClock::timeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
    long nanos = 0;
    const struct tm local = localNow(&nanos);
    hours = static_cast<uint8_t>(local.tm_hour);
    minutes = static_cast<uint8_t>(local.tm_min);
    // tm_sec can be 60 in a leap second; it is held at 59.
    seconds = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // At most 999999999 / 10000000 = 99.
    hundredths = static_cast<uint8_t>(nanos / 10000000);
}

// Reads the clock anew, so a date and a time fetched around midnight may belong to different days.
void HostClock::date(uint16_t& year, uint8_t& month, uint8_t& day) {
    const struct tm local = localNow();
    // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
    year = static_cast<uint16_t>(local.tm_year + 1900);
    month = static_cast<uint8_t>(local.tm_mon + 1);
    day = static_cast<uint8_t>(local.tm_mday);
}

uint32_t HostClock::ticks() {
    long nanos = 0;
    const struct tm local = localNow(&nanos);
    const uint64_t secondsToday = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    const uint64_t nanosToday = secondsToday * kNanosPerSecond + static_cast<uint64_t>(nanos);
    return static_cast<uint32_t>(nanosToday * plat::kTicksPerDay / (kSecondsPerDay * kNanosPerSecond));
}

void HostClock::delayPass() {
    // The end is fixed before the loop, so time spent descheduled counts towards the pass: it may
    // run long, but not short.
    const uint64_t end = monotonicNanos() + kPassNanoseconds;
    while (monotonicNanos() < end) {}
}

uint32_t HostClock::fixedPassesPerFourTicks() {
    // 4 ticks of 86400 s / 1573040 are 219.7 ms: 2197 passes of 100 us.
    return static_cast<uint32_t>(4 * kSecondsPerDay * kNanosPerSecond / plat::kTicksPerDay / kPassNanoseconds);
}

}  // namespace host
