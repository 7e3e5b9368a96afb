// The Corvane user record: 400 bytes, offsets and widths of every field. Their encodings, what
// each is made from and the first record's values are rows of the user field table (user_fields.h).
#pragma once
#include <cstdint>

namespace tgt {

inline constexpr uint16_t kRecordSize = 400;

inline constexpr uint16_t kUserName = 0;
inline constexpr int16_t kUserNameWidth = 25;
inline constexpr uint16_t kCity = 25;
inline constexpr int16_t kCityWidth = 24;
inline constexpr uint16_t kPassword = 49;
inline constexpr int16_t kPasswordWidth = 12;
inline constexpr uint16_t kPhone1 = 61;
inline constexpr int16_t kPhoneWidth = 13;
inline constexpr uint16_t kPhone2 = 74;
inline constexpr uint16_t kDate1 = 87;
inline constexpr int16_t kDateWidth = 6;
inline constexpr uint16_t kTime1 = 93;
inline constexpr int16_t kTimeWidth = 5;
inline constexpr uint16_t kYesNo1 = 98;
inline constexpr uint16_t kYesNo2 = 99;
inline constexpr uint16_t kByte1 = 100;
inline constexpr uint16_t kDate2 = 101;
inline constexpr uint16_t kSecurityLevel = 107;
inline constexpr uint16_t kNumber1 = 108;  // 16-bit
inline constexpr uint16_t kByte2 = 110;
inline constexpr uint16_t kNumber2 = 111;     // 16-bit
inline constexpr uint16_t kNumber3 = 113;     // 16-bit
inline constexpr uint16_t kByteCount1 = 115;  // MbfDouble
inline constexpr uint16_t kText1 = 123;
inline constexpr int16_t kTextWidth = 30;
inline constexpr uint16_t kText2 = 153;
inline constexpr uint16_t kNumber4 = 183;  // 16-bit
inline constexpr uint16_t kDate3 = 185;
inline constexpr uint16_t kByte3 = 191;
inline constexpr uint16_t kByte4 = 192;
inline constexpr uint16_t kFlagSet1 = 193;
inline constexpr uint16_t kFlagSetSize = 5;
inline constexpr uint16_t kFlagSet2 = 198;
inline constexpr uint16_t kFlagSet3 = 203;
inline constexpr uint16_t kByteCount2 = 208;  // MbfDouble
inline constexpr uint16_t kByteCount3 = 216;  // MbfDouble
inline constexpr uint16_t kYesNo3 = 224;
inline constexpr uint16_t kMsgNumbers = 225;  // 40 x MbfSingle
inline constexpr uint16_t kMsgNumberCount = 40;
inline constexpr uint16_t kByteSize = 1;
inline constexpr uint16_t kWordSize = 2;
inline constexpr uint16_t kMbfSingleSize = 4;
inline constexpr uint16_t kMbfDoubleSize = 8;
inline constexpr uint16_t kMsgNumbersSize = kMsgNumberCount * kMbfSingleSize;
inline constexpr uint16_t kNumber5 = 385;  // 16-bit
inline constexpr uint16_t kNumber6 = 387;  // 16-bit
inline constexpr uint16_t kZeroBytes = 389;
inline constexpr uint16_t kZeroBytesSize = 9;
inline constexpr uint16_t kNumber7 = 398;  // 16-bit

}  // namespace tgt
