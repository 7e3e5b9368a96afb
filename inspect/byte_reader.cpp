/*
 * Reads a file forward through one buffer, with its bytes handed out by copy, passed over or shown
 * in place. The bytes from position_ to filled_ are those not yet taken, and when the two meet the
 * next request calls fill. End of file and read failure both stay set, so no further read is tried
 * after either. open must succeed before the other calls.
 */
#include "inspect/byte_reader.h"

#include <cstring>
#include <new>

#include "fileio/file.h"
#include "platform/platform.h"

ByteReader::~ByteReader() {
    if (handle_ >= 0) plat::files().close(handle_);
}

void ByteReader::noteFailure() {
    errorCode_ = plat::files().lastError().code;
    // The platform's own reason is preferred; the text made from the code stands in when there is
    // none.
    if (!plat::files().takeReason(reason_)) reason_ = fileErrorTextFor(errorCode_);
}

bool ByteReader::open(const char* path) {
    buffer_.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!buffer_) {
        errorCode_ = plat::kCodeNoReaderMemory;
        reason_ = fileErrorTextFor(errorCode_);
        return false;
    }
    handle_ = plat::files().open(path, plat::kModeReadDenyNone);
    if (handle_ < 0) {
        noteFailure();
        return false;
    }
    size_ = plat::files().seek(handle_, 0, plat::kSeekEnd);
    // Without a seek back to the start the size is given as -1, yet the open still succeeds.
    if (plat::files().seek(handle_, 0, plat::kSeekStart) != 0) size_ = -1;
    return true;
}

bool ByteReader::fill() {
    if (ended_ || failed_) return false;
    const int32_t got = plat::files().read(handle_, buffer_.get(), kBufferSize);
    if (got < 0) {
        failed_ = true;
        noteFailure();
        return false;
    }
    if (got == 0) {
        ended_ = true;
        return false;
    }
    position_ = 0;
    filled_ = static_cast<uint32_t>(got);
    return true;
}

uint32_t ByteReader::read(uint8_t* dest, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        // A short count therefore means the end or a failed read; bytes copied before it still
        // count. With 10 bytes left and 30 asked for, 10 are copied, then 20 from the next fill.
        if (position_ == filled_ && !fill()) break;
        uint32_t piece = filled_ - position_;
        if (piece > count - done) piece = count - done;
        std::memcpy(dest + done, buffer_.get() + position_, piece);
        position_ += piece;
        done += piece;
    }
    offset_ += done;
    return done;
}

uint64_t ByteReader::skip(uint64_t count) {
    uint64_t done = 0;
    while (done < count) {
        if (position_ == filled_ && !fill()) break;
        uint64_t piece = filled_ - position_;
        if (piece > count - done) piece = count - done;
        position_ += static_cast<uint32_t>(piece);
        done += piece;
    }
    offset_ += done;
    return done;
}

uint32_t ByteReader::peek(const uint8_t** bytes) {
    if (position_ == filled_ && !fill()) return 0;
    *bytes = buffer_.get() + position_;
    // Nothing is taken: the same bytes come again until read or skip moves on. The pointer leads
    // into the buffer, so the next fill overwrites what it shows.
    return filled_ - position_;
}

bool isFileToRead(const char* path, const char* shown, Writer& err) {
    const int attributes = plat::files().probe(path);
    if (attributes < 0) {
        err.format("zantex-inspect: %s: no such file\n", shown);
        return false;
    }
    if ((attributes & plat::kAttrDirectory) != 0) {
        err.format("zantex-inspect: %s: a directory, not a file\n", shown);
        return false;
    }
    return true;
}
