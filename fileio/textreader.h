// Buffered line reader over a text file: lines end at a carriage return (the byte after it goes
// with it), a Ctrl-Z ends the data, every fill goes through the retry policy.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "fileio/file.h"

// openFlags of textOpen.
inline constexpr uint16_t kTextAccessMask = 0x03;  // 0 read, 1 write, 2 read/write
inline constexpr uint16_t kTextAppend = 0x04;      // fileOpenAppendRetry
inline constexpr uint16_t kTextCreate = 0x08;      // fileCreateRetry, attributes 0
inline constexpr uint16_t kTextShareMask = plat::kSharingMask << plat::kSharingShift;
inline constexpr uint16_t kTextModeMask = kTextShareMask | kTextAccessMask;
inline constexpr uint16_t kTextDuplicate = 0x100;  // fileDup of the handle the record holds

// flags of TextReader.
inline constexpr uint8_t kTextEndOfData = 0x80;
// A fill made to look past a line cut at the limit was given up on: the cut line came back
// whole, and the next call returns -1 for that failure instead of asking again.
inline constexpr uint8_t kTextFailureHeld = 0x40;

inline constexpr uint16_t kReaderBufferSize = 2048;  // decides where an over-long line splits
inline constexpr uint16_t kReaderMinBuffer = 64;

inline constexpr uint8_t kTextCarriageReturn = 13;
inline constexpr uint8_t kTextLineFeed = 10;

struct TextReader {
    FileHandle handle = 0;
    uint8_t* buffer = nullptr;
    uint16_t bufferSize = 0;
    uint16_t position = 0;  // next byte not handed out; may stand one past fillCount
    uint16_t fillCount = 0;
    uint8_t flags = 0;         // access bits of openFlags, kTextEndOfData, kTextFailureHeld
    uint32_t fillOffset = 0;   // file offset of buffer[0] (for the conversion log)
    uint16_t fillRead = 0;     // bytes the last fill read, a Ctrl-Z and what follows it included
    bool fillHasZero = false;  // a zero byte among the fill's valid bytes
    uint16_t takeCount = 0;    // fillCount, or 0 when the fill has a zero byte: lines are taken in place below it
};

// Opens name for reader; 0 when ready, -1 when not (handle -1, or code 41 when no buffer).
int16_t textOpen(const char* name, uint16_t openFlags, TextReader* reader);
// Reads the next line into line (limit bytes: at most limit - 1 characters and a zero byte).
// 0: a line end was found, or the line was cut at limit - 1 characters with its rest left for
// the next call; 1: the data ended inside the line; -1: no line (end of data or a failed read).
// Bytes of line behind the zero byte are left untouched, so a caller can tell a cut line by
// the zero byte standing at index limit - 1.
// length, when given, receives the line's length as strlen would count it (result 0 or 1).
int16_t textReadLine(char* line, int16_t limit, TextReader* reader, uint16_t* length = nullptr);

// A line end is looked for this many bytes at a time.
inline constexpr uint16_t kReaderPiece = 16;
// Every buffer is this many bytes longer than its size says, so that a line end can be looked
// for a piece at a time, and a line taken in place read in pieces of up to 32 bytes (a field's
// width rounded up), without reading past it; the extra bytes are never handed out.
inline constexpr uint16_t kReaderSlack = 32;

namespace textreader_detail {
int16_t readLine(char* line, int16_t limit, TextReader* reader, uint16_t* length);

#ifdef __SSE2__
// The offset of the first carriage return among the span bytes at start, copied to line as
// they are passed; span when there is none (line then holds only bytes the general way would
// put at the same places). start must be readable for kReaderPiece bytes past span.
[[gnu::always_inline]] inline uint16_t copyToLineEnd(char* line, const uint8_t* start, uint16_t span) {
    const __m128i carriageReturns = _mm_set1_epi8(static_cast<char>(kTextCarriageReturn));
    for (uint16_t at = 0; at < span; at = static_cast<uint16_t>(at + kReaderPiece)) {
        const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, carriageReturns)));
        if (hits == 0) {
            if (span - at < kReaderPiece) return span;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + at), piece);
            continue;
        }
        const auto end = static_cast<uint16_t>(at + std::countr_zero(hits));
        if (end >= span) return span;
        // The bytes before the line end in this piece, in copies that end at it.
        if (end >= kReaderPiece) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + end - kReaderPiece),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + end - kReaderPiece)));
        } else if (end >= 8) {
            std::memcpy(line, start, 8);
            std::memcpy(line + end - 8, start + end - 8, 8);
        } else if (end >= 4) {
            std::memcpy(line, start, 4);
            std::memcpy(line + end - 4, start + end - 4, 4);
        } else if (end > 0) {
            line[0] = static_cast<char>(start[0]);
            line[end / 2] = static_cast<char>(start[end / 2]);
            line[end - 1] = static_cast<char>(start[end - 1]);
        }
        return end;
    }
    return span;
}

// The offset of the first carriage return at start within room bytes, -1 when there is none.
// The fill's own bytes (up to end) are followed by one, a mark that is never handed out, so the
// search stops there at the latest; the caller tells the mark from a line end. copyTo, when
// given, receives the pieces looked at as they are: up to room + kReaderPiece - 1 bytes of it
// are written.
[[gnu::always_inline]] inline int32_t findLineEnd(const uint8_t* start, const uint8_t*, uint16_t room,
                                                  uint8_t* copyTo) {
    const __m128i carriageReturns = _mm_set1_epi8(static_cast<char>(kTextCarriageReturn));
    for (uint16_t at = 0; at < room; at = static_cast<uint16_t>(at + kReaderPiece)) {
        const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
        if (copyTo != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(copyTo + at), piece);
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(piece, carriageReturns)));
        if (hits != 0) {
            const int32_t end = at + std::countr_zero(hits);
            // Only the last piece can reach past room.
            if (at + kReaderPiece > room && end >= room) return -1;
            return end;
        }
    }
    return -1;
}
#else
inline uint16_t copyToLineEnd(char* line, const uint8_t* start, uint16_t span) {
    const void* found = std::memchr(start, kTextCarriageReturn, span);
    if (found == nullptr) return span;
    const auto end = static_cast<uint16_t>(static_cast<const uint8_t*>(found) - start);
    std::memcpy(line, start, end);
    return end;
}

inline int32_t findLineEnd(const uint8_t* start, const uint8_t* fillEnd, uint16_t room, uint8_t* copyTo) {
    const auto avail = static_cast<size_t>(fillEnd - start);
    const void* found = std::memchr(start, kTextCarriageReturn, avail < room ? avail : room);
    if (found == nullptr) return -1;
    const auto end = static_cast<int32_t>(static_cast<const uint8_t*>(found) - start);
    if (copyTo != nullptr) std::memcpy(copyTo, start, static_cast<size_t>(end));
    return end;
}
#endif
}  // namespace textreader_detail

// The common line, inline: it starts in the buffer (not on a line feed) and its line end lies
// within limit - 1 characters of it there. Any other goes the general way, which gives the same.
inline int16_t textReadLine(char* line, int16_t limit, TextReader* reader, uint16_t* length) {
    if (limit > 1 && reader->position < reader->fillCount) {
        const uint8_t* start = reader->buffer + reader->position;
        const auto avail = static_cast<uint16_t>(reader->fillCount - reader->position);
        const auto room = static_cast<uint16_t>(limit - 1);
        if (*start != kTextLineFeed) {
            const uint16_t span = avail < room ? avail : room;
            const uint16_t len = textreader_detail::copyToLineEnd(line, start, span);
            if (len < span) {
                line[len] = 0;
                // The carriage return and the byte after it, taken to be the line feed.
                reader->position = static_cast<uint16_t>(reader->position + len + 2);
                if (length != nullptr) *length = reader->fillHasZero ? static_cast<uint16_t>(std::strlen(line)) : len;
                return 0;
            }
        }
    }
    return textreader_detail::readLine(line, limit, reader, length);
}

// The common line taken where it lies, for a caller that goes through many: a line that
// textReadLine(line, limit, ...) would hand out with result 0, when it starts in the buffer
// (not on a line feed), its line end lies there within limit - 1 characters and the fill holds
// no zero byte. The taker holds the reader's place meanwhile, where the compiler can keep it in
// registers: handBack() gives it back to the reader before anything else uses the reader, and
// pickUp() takes it up again after.
class TextTaker {
public:
    explicit TextTaker(TextReader* reader) : reader_(reader) { pickUp(); }

    // The next line when it is the common one: the reader's place moves past it as
    // textReadLine would move it, *chars points at its characters in the buffer (kReaderSlack
    // bytes from there can be read, whatever the length) and the result is its length. Any
    // other line: -1, the place unchanged. copyTo, when given, also receives the characters,
    // and possibly bytes behind them: up to limit + kReaderPiece - 2 bytes of it may be
    // written, whatever the result. limit must be above 1.
    [[gnu::always_inline]] int32_t take(int16_t limit, const uint8_t** chars, uint8_t* copyTo = nullptr) {
        if (at_ >= end_ || *at_ == kTextLineFeed) return -1;
        const int32_t end = textreader_detail::findLineEnd(at_, end_, static_cast<uint16_t>(limit - 1), copyTo);
        // A carriage return found at the end of the fill is its mark: the line goes on in the next.
        if (end < 0 || at_ + end >= end_) return -1;
        *chars = at_;
        // The carriage return and the byte after it, taken to be the line feed.
        at_ += end + 2;
        return end;
    }
    void handBack() { reader_->position = static_cast<uint16_t>(at_ - reader_->buffer); }
    void pickUp() {
        at_ = reader_->buffer + reader_->position;
        end_ = reader_->buffer + reader_->takeCount;
    }

private:
    TextReader* reader_;
    const uint8_t* at_ = nullptr;   // the reader's place
    const uint8_t* end_ = nullptr;  // lines are taken below it
};

// The file offset of the next byte the reader will hand out. When the data ended inside a line,
// the offset is the end of what was read.
uint32_t textOffset(const TextReader* reader);
// Releases the buffer, closes the file and clears the record; always 0.
int16_t textClose(TextReader* reader);

// The buffer of the reader open on each handle. Host handles can be far above the 20 of DOS,
// so the table grows to whatever handle number comes (FileHandle stops at 32767).
class ReaderBufferTable {
public:
    uint8_t* get(FileHandle handle) const;         // nullptr when none
    bool set(FileHandle handle, uint8_t* buffer);  // false when the table cannot grow
    void clear(FileHandle handle);

private:
    std::vector<uint8_t*> buffers_;
};

ReaderBufferTable& readerBuffers();

// Tests only: a gate that refuses buffer sizes, to make allocation failure happen. nullptr
// (the default) lets every request go to the heap.
using ReaderAllocationGate = bool (*)(uint16_t size);
void textSetAllocationGate(ReaderAllocationGate gate);
