// The Wildcat! user file: opened once, read record by record into one buffer, never written.
#pragma once
#include <cstdint>

#include "fileio/file.h"

inline constexpr uint16_t kSourceBufferSize = 4854;

class SourceUserFile {
public:
    // Opens path (handle -1 when that fails or the file is refused) and learns the record length.
    explicit SourceUserFile(const char* path);
    ~SourceUserFile();
    SourceUserFile(const SourceUserFile&) = delete;
    SourceUserFile& operator=(const SourceUserFile&) = delete;

    // 0 when record n is whole in the buffer, -1 otherwise (end of file, partial record, failure).
    int readRecord(uint32_t n);

    FileHandle handle = -1;
    uint16_t recordLength = 0;
    // Bytes behind recordLength stay zero, so fields a short record lacks read as zero.
    uint8_t record[kSourceBufferSize] = {};
};
