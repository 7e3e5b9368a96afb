#include "users/target_file.h"

#include <cstring>

#include "encode/fields.h"
#include "users/counted_text.h"
#include "users/record_bytes.h"
#include "users/sysop_password.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kNo = 'N';
constexpr uint8_t kByte1Default = 2;
constexpr uint8_t kSysopLevel = 255;
constexpr uint8_t kByte2Default = 23;
constexpr uint8_t kFirstFlagOnly[tgt::kFlagSetSize] = {1, 0, 0, 0, 0};

void putText(uint8_t* record, uint16_t offset, const char* text, int16_t width) {
    CountedString counted[kCountedCapacity];
    makeCounted(counted, text, static_cast<uint8_t>(width));
    copyToField(record + offset, counted, width);
}

}  // namespace

void setSysopDefaults(uint8_t* record) {
    std::memset(record, kSpace, tgt::kRecordSize);

    putText(record, tgt::kUserName, "SYSOP", tgt::kUserNameWidth);
    putText(record, tgt::kCity, "CITY, ST", tgt::kCityWidth);
    putText(record, tgt::kPassword, sysopPassword(), tgt::kPasswordWidth);
    putText(record, tgt::kPhone1, "(000)000-0000", tgt::kPhoneWidth);
    putText(record, tgt::kPhone2, "(000)000-0000", tgt::kPhoneWidth);
    putText(record, tgt::kDate1, "000000", tgt::kDateWidth);
    putText(record, tgt::kDate2, "000000", tgt::kDateWidth);
    putText(record, tgt::kDate3, "000000", tgt::kDateWidth);
    putText(record, tgt::kTime1, "00:00", tgt::kTimeWidth);

    record[tgt::kYesNo1] = kNo;
    record[tgt::kYesNo2] = kNo;
    record[tgt::kYesNo3] = kNo;
    record[tgt::kByte1] = kByte1Default;
    record[tgt::kSecurityLevel] = kSysopLevel;
    record[tgt::kByte2] = kByte2Default;
    record[tgt::kByte3] = 0;
    record[tgt::kByte4] = 0;
    for (uint16_t offset : {tgt::kNumber1, tgt::kNumber2, tgt::kNumber3, tgt::kNumber4,
                            tgt::kNumber5, tgt::kNumber6, tgt::kNumber7})
        putWord(record, offset, 0);

    toMbfDouble(record + tgt::kByteCount1, 0);
    toMbfDouble(record + tgt::kByteCount2, 0);
    toMbfDouble(record + tgt::kByteCount3, 0);
    for (uint16_t i = 0; i < tgt::kMsgNumberCount; ++i)
        toMbfSingle(record + tgt::kMsgNumbers + i * tgt::kMbfSingleSize, 0);

    std::memcpy(record + tgt::kFlagSet1, kFirstFlagOnly, tgt::kFlagSetSize);
    std::memcpy(record + tgt::kFlagSet2, record + tgt::kFlagSet1, tgt::kFlagSetSize);
    std::memcpy(record + tgt::kFlagSet3, record + tgt::kFlagSet1, tgt::kFlagSetSize);

    std::memset(record + tgt::kZeroBytes, 0, tgt::kZeroBytesSize);
}

TargetUserFile::TargetUserFile(const char* path) {
    if (fileProbe(path) == kProbeNoMatch)
        handle = fileCreate(path, kModeReadWriteDenyAll, 0);
    else
        handle = fileOpen(path, kModeReadWriteDenyAll);
}

TargetUserFile::~TargetUserFile() {
    if (handle != -1) fileClose(handle);
}

int TargetUserFile::appendRecord() {
    if (handle == -1) return -1;
    if (fileSeek(handle, 0, 2) == -1) return -1;
    return fileWrite(handle, record, tgt::kRecordSize) == static_cast<int16_t>(tgt::kRecordSize) ? 0 : -1;
}
