// Day counts and second counts as the date and time texts of the target records.
#pragma once
#include <cstdint>

#include "encode/fields.h"

using DayNumber = uint16_t;    // days since 1 January 1900
using SecondsOfDay = int32_t;  // seconds since midnight

int16_t daysInYear(int16_t year);
int16_t daysInMonth(int16_t month, int16_t year);
// YYMMDD as a CountedString of length 6; the buffer is reused by the next call.
const CountedString* dayNumberToText(DayNumber day);
// HH:MM:SS as a CountedString of length 8; the buffer is reused by the next call.
const CountedString* secondsToText(SecondsOfDay seconds);
