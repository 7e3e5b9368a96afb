// The Wildcat! user file: opened once, read record by record into one buffer, never written.
#pragma once
#include <cstdint>

#include "fileio/file.h"
#include "users/source_record.h"

inline constexpr uint16_t kSourceBufferSize = 4854;
// The record length field at offsets 12 and 13 of the first record.
inline constexpr uint16_t kLengthFieldSize = 2;
inline constexpr uint16_t kLengthFieldEnd = src::kRecordLengthField + kLengthFieldSize;

// Whether a file whose first record gives this length can be read (see source_file.cpp).
bool usableRecordLength(uint16_t length);

class SourceUserFile {
public:
    // Opens path (handle -1 when that fails or the file is refused) and learns the record length.
    explicit SourceUserFile(const char* path);
    ~SourceUserFile();
    SourceUserFile(const SourceUserFile&) = delete;
    SourceUserFile& operator=(const SourceUserFile&) = delete;

    // 0 when record n is whole at record, -1 otherwise (end of file, partial record, failure).
    int readRecord(uint32_t n);

    FileHandle handle = -1;
    uint16_t recordLength = 0;

private:
    [[gnu::noinline]] int readThroughServices(int32_t offset);
    int keepInBuffer();

    plat::HeldState* window_ = nullptr;  // the file services' read-ahead window, if they share one

    // Bytes behind recordLength stay zero, so fields a short record lacks read as zero.
    uint8_t buffer_[kSourceBufferSize] = {};

public:
    // The record last read: recordLength bytes, and zeros behind them up to the full record's
    // size. The buffer, or, for a record of the full size or more, the file services' own copy
    // of it, valid until the next read. After a read that failed, the buffer.
    const uint8_t* record = buffer_;
};
