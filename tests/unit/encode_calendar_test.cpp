/*
 * Checks the conversions from day numbers and second counts to short date and clock texts. Tables
 * pin the edges by hand; after them, walks over wide ranges compare each result with a slow
 * reference or with a second conversion. Both converters return a length byte followed by the
 * characters and a zero byte, which the text helper turns into a string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encode/calendar.h"

namespace {

// Takes the length from the first byte and not from the terminator, and returns a copy that does
// not depend on the converter's storage.
std::string text(const CountedString* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

TEST(Calendar, LeapYears) {
    EXPECT_EQ(daysInYear(1900), 365);
    EXPECT_EQ(daysInYear(1992), 366);
    EXPECT_EQ(daysInYear(2000), 366);
    EXPECT_EQ(daysInYear(2001), 365);
    // Months count from 0, so 1 is February and 11 is December.
    EXPECT_EQ(daysInMonth(1, 1992), 29);
    EXPECT_EQ(daysInMonth(1, 1900), 28);
    EXPECT_EQ(daysInMonth(11, 1900), 31);
}

TEST(Calendar, DayNumberTexts) {
    // Day 0 is January 1, 1900. Years ending in 00 give zeros instead of a date, so day 364, the
    // last of 1900, is "000000" and day 365 is "010101".
    struct Case {
        DayNumber day;
        const char* expected;
    } cases[] = {
        {0, "000000"},     {364, "000000"},   {365, "010101"},   {33602, "920101"},
        {33633, "920201"}, {33661, "920229"}, {36523, "991231"}, {36524, "000000"},
        {36889, "000000"}, {36890, "010101"}, {65535, "790606"}, {33662, "920301"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(dayNumberToText(c.day)), c.expected) << c.day;
}

TEST(Calendar, WholeOfYear2000IsZeros) {
    // 2000 is a leap year, so its zeros run over 366 days, from 36524 to 36889 inclusive.
    for (DayNumber day = 36524; day <= 36889; ++day) ASSERT_EQ(text(dayNumberToText(day)), "000000") << day;
}

TEST(Calendar, SecondsTexts) {
    // Hours wrap at a full day: 90061 is 86400 + 3661 and gives "01:01:01".
    struct Case {
        SecondsOfDay seconds;
        const char* expected;
    } cases[] = {
        {0, "00:00:00"},
        {59, "00:00:59"},
        {60, "00:01:00"},
        {3600, "01:00:00"},
        {45296, "12:34:56"},
        {86399, "23:59:59"},
        {86400, "00:00:00"},
        {90061, "01:01:01"},
        // A negative count runs neither loop: hours and minutes 00, seconds its magnitude mod 60.
        {-1, "00:00:01"},
        {-3661, "00:00:01"},
        {-2147483647 - 1, "00:00:08"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(secondsToText(c.seconds)), c.expected) << c.seconds;
}

TEST(Calendar, TextsCarryTerminatorAndLength) {
    const CountedString* date = dayNumberToText(33602);
    EXPECT_EQ(date[0], 6);
    // The length byte does not count the terminator, which stands right behind the last character
    // at index length + 1.
    EXPECT_EQ(date[7], 0);
    const CountedString* time = secondsToText(45296);
    EXPECT_EQ(time[0], 8);
    EXPECT_EQ(time[9], 0);
}

}  // namespace

namespace {

// The straightforward walk, year by year and month by month, as the reference for every day.
std::string referenceDate(int day) {
    // What remains of day after each loop is a position counted from 0, hence the + 1 when
    // printing. Day 33661 leaves 59 in 1992, then 28 after January, and so becomes "920229".
    int16_t year = 1900;
    while (daysInYear(year) <= day) day -= daysInYear(year++);
    int16_t month = 0;
    while (daysInMonth(month, year) <= day) day -= daysInMonth(month++, year);
    if (year % 100 == 0) return "000000";
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month + 1, day + 1);
    return text;
}

TEST(Calendar, EveryDayNumberMatchesTheYearByYearWalk) {
    // The first walk makes each text, the second reads the ones remembered.
    for (int walk = 0; walk < 2; ++walk)
        for (int day = 0; day <= 65535; ++day)
            ASSERT_EQ(text(dayNumberToText(static_cast<DayNumber>(day))), referenceDate(day)) << day;
}

// The clock text the user mapping takes for every count, also beyond a day and below zero.
TEST(Calendar, ClockTextIsTheHoursAndMinutesOfTheTimeText) {
    std::vector<SecondsOfDay> counts = {INT32_MIN, INT32_MIN + 1, -86400, 86399, 86400, INT32_MAX - 1, INT32_MAX};
    for (SecondsOfDay seconds = -100000; seconds < 300000; ++seconds) counts.push_back(seconds);
    // Steps down from the largest count by an eighth at a time to sample the range above the dense
    // part. The product with 7 needs 64 bits, and the loop ends because 1 * 7 / 8 is 0.
    for (int64_t seconds = INT32_MAX; seconds > 0; seconds = seconds * 7 / 8)
        counts.push_back(static_cast<SecondsOfDay>(seconds));
    // Five characters are read by count, so the check does not ask for a terminator behind the
    // clock text.
    for (const SecondsOfDay seconds : counts)
        ASSERT_EQ(std::string(clockText(seconds), 5), text(secondsToText(seconds)).substr(0, 5)) << seconds;
}

}  // namespace
