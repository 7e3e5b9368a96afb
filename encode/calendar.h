// Day counts and second counts as the date and time texts of the target records.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "encode/fields.h"

using DayNumber = uint16_t;    // days since 1 January 1900
using SecondsOfDay = int32_t;  // seconds since midnight

int16_t daysInYear(int16_t year);
int16_t daysInMonth(int16_t month, int16_t year);
// YYMMDD as a CountedString of length kDayTextLength; the buffer is reused by the next call.
inline constexpr size_t kDayTextLength = 6;
const CountedString* dayNumberToText(DayNumber day);
// HH:MM:SS as a CountedString of length 8; the buffer is reused by the next call.
const CountedString* secondsToText(SecondsOfDay seconds);

namespace calendar_detail {

// The texts of the days met so far, by day: six digits (the first in the lowest byte), none of
// them a zero byte, so 0 is a day not met yet. Pages are touched only for the days a file holds.
inline constexpr size_t kDayCount = size_t{1} << 16;
extern uint64_t dayTexts[kDayCount];
uint64_t learnDayText(DayNumber day);

// "HH:MM" for every minute of a day.
inline constexpr int kMinutesInDay = 24 * 60;
inline constexpr int kClockLength = 5;
inline constexpr auto kClockTexts = [] {
    std::array<char, static_cast<size_t>(kMinutesInDay * kClockLength)> texts{};
    for (int minute = 0; minute < kMinutesInDay; ++minute) {
        char* text = texts.data() + minute * kClockLength;
        text[0] = static_cast<char>('0' + minute / 60 / 10);
        text[1] = static_cast<char>('0' + minute / 60 % 10);
        text[2] = ':';
        text[3] = static_cast<char>('0' + minute % 60 / 10);
        text[4] = static_cast<char>('0' + minute % 10);
    }
    return texts;
}();
}  // namespace calendar_detail

// Whether the text of day is among those remembered; its six characters in bytes (the first in
// the lowest) when it is.
inline bool rememberedDayText(DayNumber day, uint64_t& bytes) {
    bytes = calendar_detail::dayTexts[day];
    return bytes != 0;
}

// The six characters of dayNumberToText(day), the first in the lowest byte.
inline uint64_t dayTextBytes(DayNumber day) {
    uint64_t bytes = 0;
    if (rememberedDayText(day, bytes)) [[likely]]
        return bytes;
    return calendar_detail::learnDayText(day);
}

// The first five characters of secondsToText(seconds), HH:MM (not terminated).
inline const char* clockText(SecondsOfDay seconds) {
    using namespace calendar_detail;
    constexpr uint32_t kSecondsInDay = kMinutesInDay * 60;
    const auto count = static_cast<uint32_t>(seconds);
    // Beyond one day the hours wrap at 24; a negative count runs neither subtraction (00:00).
    uint32_t minute = 0;
    if (count < kSecondsInDay) [[likely]]
        minute = count / 60;
    else if (seconds > 0)
        minute = count % kSecondsInDay / 60;
    return kClockTexts.data() + minute * kClockLength;
}
