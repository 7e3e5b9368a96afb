/*
 * Tests the form of text in records: a six-digit date, a five-character time, and bytes free of
 * control characters. The date and time tests read their digits in pairs, and the -1 for a pair
 * that is no number fails their range tests. Neither takes a length, so the caller must have all
 * six or five bytes there.
 */
#include "inspect/field_forms.h"

#include <cstring>

namespace {

constexpr int kMonths = 12;
constexpr int kDaysInMonth[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFebruary = 2;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
constexpr uint8_t kFirstPrintable = 0x20;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Two digits as a number, or -1.
int twoDigits(const uint8_t* p) {
    if (!isDigit(p[0]) || !isDigit(p[1])) return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace

bool isCalendarDate(const uint8_t* text) {
    if (std::memcmp(text, "000000", 6) == 0) return true;
    const int year = twoDigits(text);
    const int month = twoDigits(text + 2);
    const int day = twoDigits(text + 4);
    // Years ending in 00 are written as "000000" whole, so YY 00 with a month is no date.
    if (year < 1 || month < 1 || month > kMonths || day < 1) return false;
    int length = kDaysInMonth[month - 1];
    // The year is 1 to 99 here, so division by 4 is enough: 960229 is a date, 970229 is not.
    if (month == kFebruary && year % 4 == 0) ++length;
    return day <= length;
}

bool isClockTime(const uint8_t* text) {
    const int hours = twoDigits(text);
    const int minutes = twoDigits(text + 3);
    return text[2] == ':' && hours >= 0 && hours < kHoursPerDay && minutes >= 0 && minutes < kMinutesPerHour;
}

long firstControl(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] < kFirstPrintable) return static_cast<long>(i);
    return -1;
}
