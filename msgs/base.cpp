#include "msgs/base.h"

#include <cstring>

#include "encode/fields.h"

void fillNewBaseHeader(uint8_t* baseHeader) {
    std::memset(baseHeader, ' ', kBlockSize);
    for (const msg::Field& f : msg::kBaseFields) toMbfSingle(baseHeader + f.offset, 0);
}

void BaseCounts::store(uint8_t* baseHeader) const {
    toMbfSingle(baseHeader + msg::kHighMessageNumber.offset, highest);
    toMbfSingle(baseHeader + msg::kLowMessageNumber.offset, lowest);
    toMbfSingle(baseHeader + msg::kMessageCount.offset, written);
}

// Created anew in one step: a file that appeared since the existence check (another run's
// base, a link) is never written into.
MessageBase::MessageBase(const char* path, const char* shownName) {
    handle = fileCreateNew(path, kMessageBaseMode, shownName);
    if (handle < 0) {
        existed = fileErrorState().code == plat::kCodeFileExists;
        return;
    }
    fillNewBaseHeader(baseHeader);
    fileWrite(handle, baseHeader, kBlockSize);
    fileSeek(handle, 0, plat::kSeekStart);
    fileRead(handle, baseHeader, kBlockSize);
}

MessageBase::~MessageBase() {
    if (handle >= 0) fileClose(handle);
}

MessageBase::Closed MessageBase::close() {
    Closed closed;
    if (handle < 0) return closed;
    closed.headerWritten =
        fileSeek(handle, 0, plat::kSeekStart) == 0 && fileWrite(handle, baseHeader, kBlockSize) == kBlockSize;
    closed.onDisk = fileFlush(handle) == 0;
    fileClose(handle);
    handle = -1;
    return closed;
}

int16_t MessageBase::appendMessage() {
    // Messages go behind a whole header block: a base whose first write did not go in would
    // otherwise take its first message at offset 0, where the closing header write lands.
    const auto count = static_cast<uint16_t>(message()[msg::kBlockCount.offset] * kBlockSize);
    return fileAppend(handle, message(), count, kBlockSize) == static_cast<int16_t>(count) ? 0 : -1;
}
