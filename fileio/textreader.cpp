#include "fileio/textreader.h"

#include <cstring>
#include <new>

#include "fileio/retry.h"

namespace {

ReaderAllocationGate allocationGate = nullptr;

uint8_t* allocateBuffer(uint16_t size) {
    if (allocationGate != nullptr && allocationGate(size)) return nullptr;
    return new (std::nothrow) uint8_t[size + kReaderSlack]();
}

enum class Fill : uint8_t { Failed, EmptyEnd, Filled };

// One fill of the buffer through the retry policy. A Ctrl-Z or a short read sets the end mark;
// EmptyEnd is a short read that brought nothing (and no Ctrl-Z).
Fill fillBuffer(TextReader* reader) {
    // A failure already met by the look past a cut line is answered without asking again.
    if ((reader->flags & kTextFailureHeld) != 0) {
        reader->flags &= static_cast<uint8_t>(~kTextFailureHeld);
        return Fill::Failed;
    }
    const int16_t read = fileReadRetry(reader->handle, reader->buffer, reader->bufferSize);
    if (read < 0) return Fill::Failed;
    reader->fillOffset += reader->fillRead;
    reader->fillRead = static_cast<uint16_t>(read);
    auto n = static_cast<uint16_t>(read);
    const void* ctrlZ = std::memchr(reader->buffer, plat::kEndOfFileMark, n);
    if (ctrlZ != nullptr) {
        n = static_cast<uint16_t>(static_cast<const uint8_t*>(ctrlZ) - reader->buffer);
        reader->flags |= kTextEndOfData;
    } else if (fileErrorState().code == plat::kCodeShortRead) {
        reader->flags |= kTextEndOfData;
        if (n == 0) return Fill::EmptyEnd;
    }
    // Lines are handed out with their lengths; only a fill with a zero byte in it needs them
    // counted as strlen would, and none of its lines is taken in place.
    reader->fillHasZero = std::memchr(reader->buffer, 0, n) != nullptr;
    reader->fillCount = n;
    reader->takeCount = reader->fillHasZero ? 0 : n;
    // A carriage return behind the valid bytes ends a search for a line end taken in place.
    reader->buffer[n] = kTextCarriageReturn;
    reader->position = 0;
    return Fill::Filled;
}

// Result of a line cut at the limit without its line end: 0, since the rest of the line follows
// in the next call, unless the data ends exactly at the cut, which makes it a line the data
// ended inside (1). When the buffer is used up the next fill is made now to find out, so the
// answer does not depend on where the fills happen to fall.
int16_t cutAtLimit(TextReader* reader) {
    if (reader->position < reader->fillCount) return 0;
    if ((reader->flags & kTextEndOfData) == 0) {
        switch (fillBuffer(reader)) {
        case Fill::Failed:
            // The line stands; the failure is the next call's answer, so one failure is
            // never shown to the operator twice.
            reader->flags |= kTextFailureHeld;
            return 0;
        case Fill::EmptyEnd: return 1;
        case Fill::Filled: return reader->fillCount == 0 ? 1 : 0;
        }
    }
    return 1;
}

}  // namespace

uint8_t* ReaderBufferTable::get(FileHandle handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= buffers_.size()) return nullptr;
    return buffers_[static_cast<size_t>(handle)];
}

bool ReaderBufferTable::set(FileHandle handle, uint8_t* buffer) {
    if (handle < 0) return false;
    const auto index = static_cast<size_t>(handle);
    if (index >= buffers_.size()) {
        try {
            buffers_.resize(index + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    buffers_[index] = buffer;
    return true;
}

void ReaderBufferTable::clear(FileHandle handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= buffers_.size()) return;
    buffers_[static_cast<size_t>(handle)] = nullptr;
}

ReaderBufferTable& readerBuffers() {
    static ReaderBufferTable table;
    return table;
}

void textSetAllocationGate(ReaderAllocationGate gate) { allocationGate = gate; }

int16_t textOpen(const char* name, uint16_t openFlags, TextReader* reader) {
    const auto mode = static_cast<uint8_t>(openFlags & kTextModeMask);
    FileHandle handle = -1;
    if ((openFlags & kTextDuplicate) != 0) {
        handle = fileDup(reader->handle);
    } else if ((openFlags & kTextAppend) != 0) {
        handle = fileOpenAppendRetry(name, mode);
    } else if ((openFlags & kTextCreate) != 0) {
        handle = fileCreateRetry(name, mode, 0);
    } else {
        handle = fileOpen(name, mode);
        if (handle < 0) {
            if ((openFlags & kTextAccessMask) != 0 && fileProbe(name) == kProbeNoMatch) {
                handle = fileCreateRetry(name, mode, 0);
            } else {
                handle = fileOpenRetry(name, mode);
            }
        }
    }
    if (handle < 0) {
        reader->handle = -1;
        return -1;
    }

    uint16_t size = kReaderBufferSize;
    uint8_t* buffer = allocateBuffer(size);
    while (buffer == nullptr && size > kReaderMinBuffer) {
        size = static_cast<uint16_t>(size / 2);
        buffer = allocateBuffer(size);
    }
    if (buffer != nullptr && !readerBuffers().set(handle, buffer)) {
        delete[] buffer;
        buffer = nullptr;
    }
    if (buffer == nullptr) {
        fileErrorState().code = plat::kCodeNoReaderMemory;
        fileClose(handle);
        // The handle is gone; keeping its number would let textClose touch a later file.
        reader->handle = -1;
        return -1;
    }

    reader->handle = handle;
    reader->buffer = buffer;
    reader->bufferSize = size;
    reader->position = 0;
    reader->fillCount = 0;
    reader->flags = static_cast<uint8_t>(openFlags & kTextAccessMask);
    reader->fillOffset = 0;
    reader->fillRead = 0;
    reader->fillHasZero = false;
    reader->takeCount = 0;
    return 0;
}

uint32_t textOffset(const TextReader* reader) {
    // A line that ran into the end of a fill leaves the buffer marked used up.
    if (reader->fillCount == 0 && reader->position == 0) return reader->fillOffset + reader->fillRead;
    return reader->fillOffset + reader->position;
}

int16_t textreader_detail::readLine(char* line, int16_t limit, TextReader* reader, uint16_t* length) {
    if (limit < 1 || reader->buffer == nullptr) return -1;
    auto room = static_cast<uint16_t>(limit - 1);

    uint16_t stored = 0;
    bool zero = false;  // a piece of the line came from a fill with a zero byte
    // The line's length as strlen counts it: up to its first zero byte when it may hold one.
    const auto handOut = [&](uint16_t count, int16_t result) {
        line[count] = 0;
        if (length != nullptr) *length = zero ? static_cast<uint16_t>(std::strlen(line)) : count;
        return result;
    };
    for (;;) {
        if (reader->position >= reader->fillCount) {
            if ((reader->flags & kTextEndOfData) != 0) return -1;
            const Fill fill = fillBuffer(reader);
            if (fill == Fill::Failed) return -1;
            if (fill == Fill::EmptyEnd) {
                if (stored == 0) return -1;
                return handOut(stored, 1);
            }
        }
        auto avail = static_cast<uint16_t>(reader->fillCount - reader->position);

        // The line feed of a pair split by a fill, or left behind by a line cut at its end.
        if (avail > 0 && reader->buffer[reader->position] == kTextLineFeed) {
            ++reader->position;
            --avail;
            // That line feed was the last of the data: it closed the previous line, and no
            // character of a new one follows.
            if (avail == 0 && stored == 0 && (reader->flags & kTextEndOfData) != 0) return -1;
        }

        zero = zero || reader->fillHasZero;
        const uint8_t* start = reader->buffer + reader->position;
        const void* found = std::memchr(start, kTextCarriageReturn, avail);
        if (found != nullptr) {
            auto len = static_cast<uint16_t>(static_cast<const uint8_t*>(found) - start);
            if (len < room) {
                std::memcpy(line + stored, start, len);
                // The carriage return and the byte after it, taken to be the line feed.
                reader->position = static_cast<uint16_t>(reader->position + len + 2);
                return handOut(static_cast<uint16_t>(stored + len), 0);
            }
            std::memcpy(line + stored, start, room);
            reader->position = static_cast<uint16_t>(reader->position + room);
            return handOut(static_cast<uint16_t>(stored + room), 0);
        }
        if (avail >= room) {
            std::memcpy(line + stored, start, room);
            reader->position = static_cast<uint16_t>(reader->position + room);
            const int16_t result = cutAtLimit(reader);
            return handOut(static_cast<uint16_t>(stored + room), result);
        }
        std::memcpy(line + stored, start, avail);
        stored = static_cast<uint16_t>(stored + avail);
        room = static_cast<uint16_t>(room - avail);
        reader->fillCount = 0;
        reader->takeCount = 0;
        reader->position = 0;
        if ((reader->flags & kTextEndOfData) != 0) return handOut(stored, 1);
    }
}

int16_t textClose(TextReader* reader) {
    // Any handle number the reader opened is closed, 0 included (a program started with its
    // standard input closed gets it for its first file). A cleared record also holds 0: it has
    // no buffer of its own and is left as it is.
    if (reader->handle < 0) return 0;
    uint8_t* buffer = readerBuffers().get(reader->handle);
    if (reader->handle == 0 && (buffer == nullptr || buffer != reader->buffer)) return 0;
    if (buffer != nullptr) {
        delete[] buffer;
        readerBuffers().clear(reader->handle);
        fileClose(reader->handle);
    }
    *reader = TextReader{};
    return 0;
}
