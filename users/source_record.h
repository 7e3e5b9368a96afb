// Where the fields of a Wildcat! user record lie (offsets within the record; numbers LSB first).
// Their encodings and what each becomes are rows of the user field table (user_fields.h).
#pragma once
#include <cstdint>

namespace src {

// Counted texts: the offset is that of the length byte.
inline constexpr uint16_t kUserName = 4;
inline constexpr uint16_t kPassword = 61;
inline constexpr uint16_t kPhone2 = 76;
inline constexpr uint16_t kPhone1 = 92;
inline constexpr uint16_t kProfileName = 124;
inline constexpr uint16_t kCity = 228;
inline constexpr uint16_t kState = 259;
inline constexpr uint16_t kCityRoom = kState - kCity - 1;  // the city's characters end where the state begins
inline constexpr uint16_t kText1 = 345;
inline constexpr uint16_t kText2 = 376;

// Numbers.
inline constexpr uint16_t kByte2 = 413;     // 8-bit
inline constexpr uint16_t kDate1 = 414;     // DayNumber
inline constexpr uint16_t kTime1 = 416;     // SecondsOfDay, 32-bit
inline constexpr uint16_t kDate2 = 420;     // DayNumber
inline constexpr uint16_t kDate3 = 804;     // DayNumber
inline constexpr uint16_t kNumber2 = 818;   // 16-bit
inline constexpr uint16_t kNumber3 = 820;   // 16-bit
inline constexpr uint16_t kNumber1 = 822;   // 16-bit
inline constexpr uint16_t kKbCount1 = 830;  // 32-bit signed, kilobytes
inline constexpr uint16_t kKbCount3 = 834;  // 32-bit signed, kilobytes
inline constexpr uint16_t kKbCount2 = 838;  // 32-bit signed, kilobytes

// The first record keeps the record length of the file here.
inline constexpr uint16_t kRecordLengthField = 12;

// One past the last byte used: a record this long holds every field above.
inline constexpr uint16_t kFullRecord = 842;

}  // namespace src
