#include "msgs/base.h"

#include <cstring>

#include "encode/fields.h"

void fillNewBaseHeader(uint8_t* baseHeader) {
    std::memset(baseHeader, ' ', kBlockSize);
    toMbfSingle(baseHeader + kBaseHighMessageNumber, 0);
    toMbfSingle(baseHeader + kBaseLowMessageNumber, 0);
    toMbfSingle(baseHeader + kBaseMessageCount, 0);
    toMbfSingle(baseHeader + kBaseReservedNumber, 0);
}

void BaseCounts::store(uint8_t* baseHeader) const {
    toMbfSingle(baseHeader + kBaseHighMessageNumber, highest);
    toMbfSingle(baseHeader + kBaseLowMessageNumber, lowest);
    toMbfSingle(baseHeader + kBaseMessageCount, written);
}

MessageBase::MessageBase(const char* path) {
    if (fileProbe(path) == kProbeNoMatch) {
        handle = fileCreate(path, kMessageBaseMode, 0);
        if (handle >= 0) {
            fillNewBaseHeader(baseHeader);
            fileWrite(handle, baseHeader, kBlockSize);
            fileSeek(handle, 0, plat::kSeekStart);
        }
    } else {
        handle = fileOpen(path, kMessageBaseMode);
    }
    if (handle >= 0) fileRead(handle, baseHeader, kBlockSize);
}

MessageBase::~MessageBase() {
    if (handle >= 0) fileClose(handle);
}

int16_t MessageBase::close() {
    if (handle < 0) return 0;
    const bool written =
        fileSeek(handle, 0, plat::kSeekStart) == 0 && fileWrite(handle, baseHeader, kBlockSize) == kBlockSize;
    fileClose(handle);
    handle = -1;
    return written ? 0 : -1;
}

int16_t MessageBase::appendMessage() {
    // Messages go behind a whole header block: a base whose first write did not go in would
    // otherwise take its first message at offset 0, where the closing header write lands.
    if (fileSeek(handle, 0, plat::kSeekEnd) < kBlockSize) return -1;
    const auto count = static_cast<uint16_t>(message()[kMsgBlockCount] * kBlockSize);
    return fileWrite(handle, message(), count) == static_cast<int16_t>(count) ? 0 : -1;
}
