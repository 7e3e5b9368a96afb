// The Corvane message base: a 128-byte header block, then messages of 128-byte blocks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fileio/file.h"
#include "msgs/message_fields.h"

inline constexpr uint16_t kMaxBlockCount = 255;                               // one byte, header included
inline constexpr uint16_t kTextAreaSize = kMaxBlockCount * kBlockSize;        // 32640
inline constexpr uint16_t kMaxTextBytes = (kMaxBlockCount - 1) * kBlockSize;  // 32512

inline constexpr uint8_t kTextLineEnd = 0xE3;
// Bytes behind the text area that reading a line into its place may write; never written out.
inline constexpr uint16_t kTextAreaSlack = 16;

inline constexpr uint8_t kMessageBaseMode = plat::kModeReadWriteDenyAll;

// The lowest message number a run starts from: a header that says it was written by a run
// that met no message numbered below it.
inline constexpr int32_t kNoLowestNumber = 99999999;

// The header block a new base starts with: four MBF zeros, then spaces.
void fillNewBaseHeader(uint8_t* baseHeader);

// The counts a run keeps while it appends messages, stored in the header block at its end.
struct BaseCounts {
    int32_t highest = 0;
    int32_t lowest = kNoLowestNumber;
    int32_t written = 0;

    void add(int32_t number) {
        if (number > highest) highest = number;
        if (number < lowest) lowest = number;
        ++written;
    }
    void store(uint8_t* baseHeader) const;
};

class MessageBase {
public:
    // Creates the base at path with an empty header block, where nothing is: what is there is
    // never opened (handle -1, existed set). Until close() an interrupted run removes the
    // base, named shownName (nullptr: path).
    explicit MessageBase(const char* path, const char* shownName = nullptr);
    // A message in memory only, with no file (handle -1): export records read to look at them.
    MessageBase() = default;
    // Releases a file that close() was not asked to close, as it stands: only close() writes
    // the header block, so that whoever closes a base learns whether it went.
    ~MessageBase();
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;

    // Writes the current message (header and blockCount - 1 text blocks) at the end of the file;
    // -1 without writing when the file does not hold its header block whole.
    int16_t appendMessage();
    // How the closing step went.
    struct Closed {
        bool headerWritten = true;  // baseHeader is whole at block 0
        bool onDisk = true;         // everything written is on stable storage
    };
    // The closing step: writes baseHeader back to block 0, puts the file on stable storage and
    // closes it (handle -1 from then on); the file is closed either way. Nothing to do
    // without a file.
    Closed close();

    uint8_t* message() { return blocks_; }
    uint8_t* text() { return blocks_ + kBlockSize; }

    FileHandle handle = -1;
    bool existed = false;
    uint8_t baseHeader[kBlockSize] = {};

private:
    // message and text in one piece, so a message goes out in one write.
    uint8_t blocks_[kBlockSize + kTextAreaSize + kTextAreaSlack] = {};
};
