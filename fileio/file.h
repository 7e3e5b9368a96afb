// File handles with a recorded error state: the layer every converter reads and writes through.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/file_watcher.h"
#include "platform/dos_interface.h"
#include "platform/platform.h"

using FileHandle = int16_t;  // -1 for failure

// The last outcome of a file operation: the extended error of the call that failed, or one of
// the layer's own codes and actions.
using FileErrorState = plat::ExtendedError;

// The last device error reported to the critical-error handler.
struct CriticalErrorRecord {
    uint8_t deviceCode = 0;
    uint8_t action = 0;
};

// The path behind every handle opened through this layer. Sized for the host's handle
// numbers and keeping whole paths, so no handle or long name is ever dropped.
class HandleNameTable {
public:
    const char* name(FileHandle handle) const;  // "" when the handle is not open here
    bool holds(FileHandle handle) const;
    void set(FileHandle handle, const char* path);
    void clear(FileHandle handle);
    int openCount() const;

private:
    std::vector<std::string> names_;
};

FileErrorState& fileErrorState();
CriticalErrorRecord& criticalErrorRecord();
HandleNameTable& handleNameTable();
// The records as the program starts them: an empty name table, a zero error state and
// critical-error record. For tests and fuzz checks, which run many programs' worth in one
// process; the program itself keeps them for its whole run.
void fileRestart();

// fileProbe's answer when nothing is there.
inline constexpr uint8_t kProbeNoMatch = 0xFF;

void fileCaptureError();
FileHandle fileOpen(const char* path, uint8_t mode);
FileHandle fileCreate(const char* path, uint8_t mode, uint8_t attributes);
FileHandle fileOpenAppend(const char* path, uint8_t mode);
// A conversion's target: created where nothing is, in one step, and opened with mode. -1 with
// code kCodeFileExists when anything is at the path (nothing there is opened or changed).
// Should the run be ended from outside, the file is removed and named shownName (nullptr:
// path), from its creation until fileKeepIfInterrupted or fileClose.
FileHandle fileCreateNew(const char* path, uint8_t mode, const char* shownName);
// Everything written on handle, and the folder entry of a new file, to stable storage; 0 or -1.
int fileFlush(FileHandle handle);
// The file on handle is a source or target of this run: no report is ever written over it.
void fileNoteConverted(FileHandle handle);
FileHandle fileDup(FileHandle handle);
int16_t fileRead(FileHandle handle, void* buffer, uint16_t count);
int16_t fileWrite(FileHandle handle, const void* buffer, uint16_t count);
int32_t fileSeek(FileHandle handle, int32_t offset, int whence);
// fileSeek(handle, offset, kSeekStart), then, when it reached offset, fileRead(handle, buffer,
// count): the same answers and records, in one call to the host; -1 without reading when the
// move failed. bytes is set to buffer, or, when the whole count was read, maybe to the file
// services' own copy of it, unchanged until the next call on handle.
inline int16_t fileReadAt(FileHandle handle, int32_t offset, void* buffer, uint16_t count, const uint8_t*& bytes);
// What the file services share about the file on handle, or nullptr when they share nothing;
// valid until fileClose(handle).
inline plat::HeldState* fileHeldState(FileHandle handle);
// fileReadAt(handle, offset, buffer, count, bytes) for a read wholly inside window (fileHeldState's
// answer for handle, nullptr included): true when it was answered there, with the same answer
// (count), records and bytes and no call to the services; false when nothing was done.
inline bool fileReadInWindow(plat::HeldState* window, int32_t offset, uint16_t count, const uint8_t*& bytes);
// fileSeek(handle, 0, kSeekEnd), then, when the end lies at lowestEnd or beyond, fileWrite(handle,
// buffer, count) there: the same answers and records, in one call to the host; -1 without
// writing when the move failed or the end lay short of lowestEnd.
inline int16_t fileAppend(FileHandle handle, const void* buffer, uint16_t count, int32_t lowestEnd);
void fileClose(FileHandle handle);
uint8_t fileProbe(const char* path);
const char* fileErrorText();
const char* fileErrorTextFor(uint16_t code);

// A target fileCreateNew made is complete: an interruption leaves it from now on.
void fileKeepIfInterrupted(FileHandle handle);
// A scratch file removed should the run be ended from outside; nullptr: none.
void fileScratchIfInterrupted(const char* path);

// Directory and delete services used by the message conversion; 0 or -1, nothing recorded.
int fileMakeDir(const char* path);
int fileRemoveDir(const char* path);
int fileDelete(const char* path);

// Every record of a conversion is read or written by one of the two calls above: the common
// answer, the whole count with no failure held, is taken where they are called; every other
// answer, and a count the transfer would refuse, is recorded in file.cpp.
namespace file_detail {
extern FileErrorState errorState;
int16_t readAtAnswered(FileHandle handle, uint16_t count, int32_t got);
int16_t readAtInTwoCalls(FileHandle handle, int32_t offset, void* buffer, uint16_t count, const uint8_t*& bytes);
int16_t appendAnswered(FileHandle handle, uint16_t count, int32_t put);
int16_t appendInTwoCalls(FileHandle handle, const void* buffer, uint16_t count, int32_t lowestEnd);
inline constexpr uint16_t kLargestCount = INT16_MAX;
// What the services share about each held file opened here, for the first handles (later ones
// take the services' calls only); nullptr where they share nothing.
inline constexpr uint16_t kSharedHandles = 64;
extern plat::HeldState* shared[kSharedHandles];
inline plat::HeldState* sharedState(FileHandle handle) {
    return static_cast<uint16_t>(handle) < kSharedHandles ? shared[static_cast<uint16_t>(handle)] : nullptr;
}
}  // namespace file_detail

inline int16_t fileReadAt(FileHandle handle, int32_t offset, void* buffer, uint16_t count, const uint8_t*& bytes) {
    if (count > file_detail::kLargestCount) return file_detail::readAtInTwoCalls(handle, offset, buffer, count, bytes);
    const int32_t got = plat::files().readAt(handle, offset, buffer, count, bytes);
    if (got != count || filewatch_detail::failuresHeld) return file_detail::readAtAnswered(handle, count, got);
    file_detail::errorState.code = 0;
    return static_cast<int16_t>(got);
}

inline plat::HeldState* fileHeldState(FileHandle handle) { return file_detail::sharedState(handle); }

// The services' own first step for a read inside their window, taken here so that the common
// read needs no call; with a failure held, or outside the window, the services answer.
inline bool fileReadInWindow(plat::HeldState* window, int32_t offset, uint16_t count, const uint8_t*& bytes) {
    if (window == nullptr || filewatch_detail::failuresHeld || *window->breaks != window->breaksSeen ||
        count - 1u >= file_detail::kLargestCount)
        return false;
    const int64_t at = int64_t{offset} - window->windowStart;
    if (at < 0 || at + count > window->windowLength) return false;
    bytes = window->windowBytes + at;
    window->position = int64_t{offset} + count;
    file_detail::errorState.code = 0;
    return true;
}

inline int16_t fileAppend(FileHandle handle, const void* buffer, uint16_t count, int32_t lowestEnd) {
    if (count > file_detail::kLargestCount) return file_detail::appendInTwoCalls(handle, buffer, count, lowestEnd);
    // The services' own first steps for a write at the end where the descriptor stands, taken here.
    plat::HeldState* state = file_detail::sharedState(handle);
    const int32_t put = state != nullptr && *state->breaks == state->breaksSeen && count != 0 &&
                                state->kernelPosition == state->size && state->size >= lowestEnd &&
                                state->size <= INT32_MAX
                            ? state->append(*state, buffer, count)
                            : plat::files().writeAtEnd(handle, buffer, count, lowestEnd, INT32_MAX);
    if (put != count || filewatch_detail::failuresHeld) return file_detail::appendAnswered(handle, count, put);
    file_detail::errorState.code = 0;
    return static_cast<int16_t>(put);
}
