#include "encode/calendar.h"

#include <array>
#include <cstring>

namespace {

constexpr int16_t kCommonYear[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int16_t kLeapYear[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysIn1900 = 365;
constexpr int kDaysInCycle = 4 * 365 + 1;

uint8_t timeText[10];
uint8_t dayText[8];

void makeDayText(DayNumber day, uint8_t* dateText);

void putTwoDigits(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>('0' + value / 10 % 10);
    at[1] = static_cast<uint8_t>('0' + value % 10);
}

// "00" to "99", for the time texts made for every record.
constexpr auto kDigitPairs = [] {
    std::array<uint8_t, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<uint8_t>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>('0' + i % 10);
    }
    return pairs;
}();

// putTwoDigits for a value below 100.
void putPair(uint8_t* at, int value) { std::memcpy(at, kDigitPairs.data() + 2 * value, 2); }

}  // namespace

int16_t daysInYear(int16_t year) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

int16_t daysInMonth(int16_t month, int16_t year) {
    return daysInYear(year) == 366 ? kLeapYear[month] : kCommonYear[month];
}

namespace calendar_detail {

uint64_t dayTexts[kDayCount];

// A day not met before, apart from the lookup, which then costs a day met before next to nothing.
[[gnu::noinline]] uint64_t learnDayText(DayNumber day) {
    uint8_t text[8];
    makeDayText(day, text);
    uint64_t bytes = 0;
    for (int i = 0; i < 6; ++i) bytes |= uint64_t{text[1 + i]} << (8 * i);
    dayTexts[day] = bytes;
    return bytes;
}

}  // namespace calendar_detail

const CountedString* dayNumberToText(DayNumber day) {
    const uint64_t bytes = dayTextBytes(day);
    dayText[0] = 6;
    for (int i = 0; i < 6; ++i) dayText[1 + i] = static_cast<uint8_t>(bytes >> (8 * i));
    dayText[7] = 0;
    return dayText;
}

namespace {

void makeDayText(DayNumber day, uint8_t* dateText) {
    // 1900 is a common year; from 1901 every fourth year is a leap year up to 2099, beyond the
    // last day a DayNumber can hold, so whole four-year cycles can be stepped over at once.
    int16_t year = 1900;
    int remaining = day;
    if (remaining >= kDaysIn1900) {
        const int sinceStart = remaining - kDaysIn1900;
        int yearInCycle = sinceStart % kDaysInCycle / kDaysIn1900;
        if (yearInCycle > 3) yearInCycle = 3;  // the 366th day of the cycle's leap year
        year = static_cast<int16_t>(1901 + sinceStart / kDaysInCycle * 4 + yearInCycle);
        remaining = sinceStart % kDaysInCycle - yearInCycle * kDaysIn1900;
    }
    const int16_t* monthDays = daysInYear(year) == 366 ? kLeapYear : kCommonYear;
    int16_t month = 0;
    while (monthDays[month] <= remaining) {
        remaining -= monthDays[month];
        ++month;
    }
    const int yy = year % 100;
    dateText[0] = 6;
    if (yy == 0) {
        for (int i = 1; i <= 6; ++i) dateText[i] = '0';
    } else {
        putTwoDigits(dateText + 1, yy);
        putTwoDigits(dateText + 3, month + 1);
        putTwoDigits(dateText + 5, remaining + 1);
    }
    dateText[7] = 0;
}

}  // namespace

const CountedString* secondsToText(SecondsOfDay seconds) {
    // A negative count runs neither subtraction, so hours and minutes show 00; the
    // seconds show the count's magnitude modulo 60, always as two digits.
    int hours = 0;
    int minutes = 0;
    int rest = seconds;
    if (rest >= 3600) {
        hours = rest / 3600;
        rest %= 3600;
    }
    if (rest >= 60) {
        minutes = rest / 60;
        rest %= 60;
    }
    if (rest < 0) rest = static_cast<int>((0 - static_cast<int64_t>(rest)) % 60);
    timeText[0] = 8;
    putPair(timeText + 1, hours % 24);
    timeText[3] = ':';
    putPair(timeText + 4, minutes % 60);
    timeText[6] = ':';
    putPair(timeText + 7, rest);  // below 60 either way
    timeText[9] = 0;
    return timeText;
}
