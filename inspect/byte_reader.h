// A file read from start to end through the platform's file services in large pieces, shared
// with every other reader (never locked, never written).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "inspect/writer.h"

class ByteReader {
public:
    // Few calls, and small enough to stay in the processor's cache between the kernel's copy and
    // ours: 256 KiB and more made each read several times slower than 64 KiB.
    static constexpr uint32_t kBufferSize = 64 * 1024;

    ByteReader() = default;
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // false when the file cannot be opened; errorCode() says why.
    bool open(const char* path);
    // Up to count bytes into dest; fewer only at the end of the file or after a failed read.
    uint32_t read(uint8_t* dest, uint32_t count);
    // Skips count bytes (read and dropped); the count skipped.
    uint64_t skip(uint64_t count);
    // The next bytes, up to a buffer's worth, without taking them: their count (0 at the end
    // of the file or after a failed read).
    uint32_t peek(const uint8_t** bytes);

    uint64_t offset() const { return offset_; }  // bytes handed out so far
    int64_t size() const { return size_; }       // the length at opening, -1 when unknown
    bool failed() const { return failed_; }      // a read failed (not the end of the file)
    uint16_t errorCode() const { return errorCode_; }
    // Why the open or a read failed, in the host's words.
    const std::string& reason() const { return reason_; }

private:
    bool fill();
    void noteFailure();
    int handle_ = -1;
    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t position_ = 0;
    uint32_t filled_ = 0;
    uint64_t offset_ = 0;
    int64_t size_ = -1;
    bool ended_ = false;
    bool failed_ = false;
    uint16_t errorCode_ = 0;
    std::string reason_;
};

// Whether path names a file to read: false, with the reason on err, when nothing or a
// directory is there.
bool isFileToRead(const char* path, const char* shown, Writer& err);
