// The usual forms of field values, for the check's notes.
#pragma once
#include <cstddef>
#include <cstdint>

// "000000", or YYMMDD of a day that exists (a year 01..99, leap when divisible by 4).
bool isCalendarDate(const uint8_t* text);
// HH:MM with hours 00..23 and minutes 00..59.
bool isClockTime(const uint8_t* text);
// The index of the first control character or zero byte among the bytes, or -1.
long firstControl(const uint8_t* bytes, size_t length);
