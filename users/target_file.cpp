/*
 * Creates the target file, appends its 400-byte buffer record by record, and builds the default
 * sysop record from the rows of kUserFields. The constructor obtains the handle; without one,
 * appendRecord and flush answer -1. The buffer is written as it stands, so the caller fills it
 * before each appendRecord.
 */
#include "users/target_file.h"

#include <cstring>

#include "encode/fields.h"
#include "users/counted_text.h"
#include "users/sysop_password.h"
#include "users/user_fields.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint16_t kByteBits = 8;

void putText(uint8_t* field, const char* text, uint16_t width) {
    CountedString counted[kCountedCapacity];
    makeCounted(counted, text, static_cast<uint8_t>(width));
    copyToField(field, counted, static_cast<int16_t>(width));
}

// A number's bytes over the whole field, least significant first.
void putBytes(uint8_t* field, uint32_t value, uint16_t width) {
    for (uint16_t i = 0; i < width; ++i) {
        // Past the fourth byte a zero is written, since shifting a 32-bit value by 32 or more is
        // undefined: the 9-byte zeroBytes field relies on this for its last five.
        field[i] = static_cast<uint8_t>(i < sizeof value ? value >> (kByteBits * i) : 0);
    }
}

}  // namespace

void setSysopDefaults(uint8_t* record) {
    std::memset(record, kSpace, tgt::kRecordSize);
    for (const UserField& f : kUserFields) {
        if (!hasTarget(f)) continue;
        uint8_t* field = record + f.target;
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::DashedDate:
            // Of the rows with a target, only the password has a null text; the empty texts of
            // text1 and text2 are not null.
            putText(field, f.first.text != nullptr ? f.first.text : sysopPassword(), f.width);
            break;
        case FieldKind::MbfSingle:
        case FieldKind::MbfSingles:
            for (uint16_t i = 0; i < f.width; i = static_cast<uint16_t>(i + tgt::kMbfSingleSize))
                toMbfSingle(field + i, f.first.number);
            break;
        case FieldKind::MbfDouble: toMbfDouble(field, f.first.number); break;
        case FieldKind::YesNo:
        case FieldKind::Mark:
        case FieldKind::Byte:
        case FieldKind::Word:
        case FieldKind::Bytes: putBytes(field, static_cast<uint32_t>(f.first.number), f.width); break;
        }
    }
}

bool hasDefaultSysopPassword(const uint8_t* record) {
    uint8_t stored[tgt::kPasswordWidth];
    // Encoded by the same putText and width as in setSysopDefaults, so cut and padding match and
    // all 12 bytes can be compared.
    putText(stored, kSysopPasswordDefault, tgt::kPasswordWidth);
    return std::memcmp(record + tgt::kPassword, stored, sizeof stored) == 0;
}

// Created anew in one step: a file that appeared since the existence check (another run's
// target, a link) is never written into.
TargetUserFile::TargetUserFile(const char* path, const char* shownName) {
    handle = fileCreateNew(path, plat::kModeReadWriteDenyAll, shownName);
    // The error code is read before another file call can replace it.
    existed = handle == -1 && fileErrorState().code == plat::kCodeFileExists;
}

TargetUserFile::~TargetUserFile() {
    if (handle != -1) fileClose(handle);
}

int TargetUserFile::flush() const { return handle == -1 ? -1 : fileFlush(handle); }

int TargetUserFile::appendRecord() {
    if (handle == -1) return -1;
    return fileAppend(handle, record, tgt::kRecordSize, 0) == static_cast<int16_t>(tgt::kRecordSize) ? 0 : -1;
}
