#include "users/source_file.h"

#include <cstring>

#include "users/source_record.h"

// A file is refused (and reported as not opened) when its first record cannot say its own
// length: the file ends before offset 14, or the length is too small to hold the length field
// itself (0 included, which would make every read succeed without end), or the length is larger
// than the buffer. None of these is a user file that could be converted.
bool usableRecordLength(uint16_t length) { return length >= kLengthFieldEnd && length <= kSourceBufferSize; }

SourceUserFile::SourceUserFile(const char* path) {
    if (fileProbe(path) == kProbeNoMatch)
        handle = fileCreate(path, plat::kModeReadWriteDenyAll, 0);
    else
        handle = fileOpen(path, plat::kModeReadWriteDenyAll);
    if (handle == -1) return;

    uint8_t lengthBytes[kLengthFieldSize] = {};
    fileSeek(handle, src::kRecordLengthField, plat::kSeekStart);
    const int16_t got = fileRead(handle, lengthBytes, kLengthFieldSize);
    fileSeek(handle, 0, plat::kSeekStart);
    recordLength = static_cast<uint16_t>(lengthBytes[0] | (lengthBytes[1] << 8));
    if (got != kLengthFieldSize || !usableRecordLength(recordLength)) {
        fileClose(handle);
        handle = -1;
        return;
    }
    window_ = fileHeldState(handle);
}

SourceUserFile::~SourceUserFile() {
    if (handle != -1) fileClose(handle);
}

namespace {

// Offsets beyond the 32-bit signed range cannot be reached: that is the end of the file,
// recorded as a read there would record it.
[[gnu::noinline]] int beyondReach() {
    fileErrorState().code = plat::kCodeShortRead;
    fileErrorState().action = plat::kActionAskUser;
    return -1;
}

}  // namespace

int SourceUserFile::readRecord(uint32_t n) {
    if (handle == -1) return -1;
    const uint64_t wide = uint64_t{n} * recordLength;
    if (wide > INT32_MAX) return beyondReach();
    // Most records lie whole in the file services' window: looked at there, with no call.
    const auto offset = static_cast<int32_t>(wide);
    if (!fileReadInWindow(window_, offset, recordLength, record)) return readThroughServices(offset);
    return recordLength < src::kFullRecord ? keepInBuffer() : 0;
}

int SourceUserFile::readThroughServices(int32_t offset) {
    if (fileReadAt(handle, offset, buffer_, recordLength, record) != static_cast<int16_t>(recordLength)) return -1;
    return recordLength < src::kFullRecord ? keepInBuffer() : 0;
}

// A record whole in the file services' copy is looked at there, unless it is shorter than the
// full size: it is then looked at in the buffer, with the zeros behind it. Answers 0.
int SourceUserFile::keepInBuffer() {
    if (record == buffer_) return 0;
    std::memcpy(buffer_, record, recordLength);
    record = buffer_;
    return 0;
}
