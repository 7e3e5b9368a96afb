// Operating-system file services: the host's counterpart of the DOS file calls.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "platform/dos_interface.h"

namespace plat {

// The operations of the file services, as the host's device errors and the fakes' faults and
// call records name them. Any: no operation in particular (a fault that matches every call).
enum class FileOp : uint8_t {
    Open,
    Create,
    Read,
    Write,
    Seek,
    Close,
    Dup,
    Probe,
    MakeDir,
    RemoveDir,
    RemoveFile,
    Flush,
    Any
};

// The answers of the moving transfers (readAt, writeAtEnd) besides a transfer's own: the move
// failed (lastError describes it), or the end lay outside the range asked for (nothing written).
inline constexpr int32_t kMoveFailed = -2;
inline constexpr int32_t kEndOutOfRange = -3;

// Answer of a critical-error handler: repeat the device operation or fail it.
enum class CriticalAnswer : uint8_t { Retry = 1, Fail = 3 };
// deviceError: device error number 0..17; flags: kCriticalRetryAllowed set when a retry is allowed.
using CriticalErrorHandler = CriticalAnswer (*)(uint8_t deviceError, uint8_t flags);

// What a service shares with its callers about a file it holds, so that the common transfers
// need neither a call to it nor a look for the file: a read wholly inside the read-ahead window
// is answered where the bytes lie (position moved as the read would), and a write at the end,
// where the descriptor stands, goes straight to append. Either serves only while *breaks still
// equals breaksSeen; a read only while windowLength covers it, a write only while kernelPosition
// equals size. Every other transfer goes through the service. Valid until the handle's close.
struct HeldState {
    int64_t position = 0;  // where the next read or write on the handle starts
    int64_t kernelPosition = 0;
    int64_t size = 0;
    int64_t windowStart = 0;
    uint32_t windowLength = 0;
    const uint8_t* windowBytes = nullptr;
    const volatile sig_atomic_t* breaks = &breaksSeen;
    sig_atomic_t breaksSeen = 0;
    // writeAtEnd's answer for count bytes (not 0) at size, with the checks above done.
    int32_t (*append)(HeldState& state, const void* buffer, uint32_t count) = nullptr;
};

// Every call returns -1 on failure; lastError() then describes that failure.
class FileServices {
public:
    virtual ~FileServices() = default;
    // Opens an existing file; mode is the DOS open-mode byte (access, sharing, not-inherited).
    virtual int open(const char* path, uint8_t mode) = 0;
    // Creates (or truncates) a file with DOS attributes; returns a read/write handle.
    virtual int create(const char* path, uint8_t attributes) = 0;
    // Creates a file where nothing is, in one step, opened with mode: anything at the path (a
    // file, a link, a folder) fails it with kErrFileExists and is left untouched. Should the
    // run be ended from outside, the file is removed and named shownName, from the moment it
    // exists until keepIfInterrupted or the handle's close.
    virtual int createNew(const char* path, uint8_t mode, const char* shownName) = 0;
    // Reads up to count bytes at the current position; returns the count read.
    virtual int32_t read(int handle, void* buffer, uint32_t count) = 0;
    // Writes count bytes; a short count means the medium ran out of room. Count 0 sets the end of file.
    virtual int32_t write(int handle, const void* buffer, uint32_t count) = 0;
    // whence: kSeekStart, kSeekCurrent or kSeekEnd; returns the new position.
    virtual int64_t seek(int handle, int64_t offset, int whence) = 0;
    // seek(handle, offset, kSeekStart), then read(handle, buffer, count): kMoveFailed when the
    // seek failed, else the read's answer. bytes is set to buffer, or, for a read of the whole
    // count, maybe to the service's own copy of the bytes (nothing is then copied), which stays
    // as it is until the next call on handle. A service that keeps no copy answers through the
    // two calls.
    virtual int32_t readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes);
    // seek(handle, 0, kSeekEnd), then, when the end lies in [lowest, highest], write(handle,
    // buffer, count) there: kMoveFailed when the seek failed, kEndOutOfRange when the end lay
    // outside (nothing written), else the write's answer.
    virtual int32_t writeAtEnd(int handle, const void* buffer, uint32_t count, int64_t lowest, int64_t highest);
    // What the service shares about the file on handle, or nullptr (the default): see HeldState.
    virtual HeldState* heldState(int /*handle*/) { return nullptr; }
    virtual int close(int handle) = 0;
    // Puts what was written on handle on stable storage, and the folder entry of a file that
    // createNew made (once).
    virtual int flush(int handle) = 0;
    // The file open on handle is one this run converts (its source or target): the report is
    // never written over it, also not in a later switch.
    virtual void noteConverted(int handle) = 0;
    virtual int dup(int handle) = 0;
    // Existence test: DOS attribute byte of what is there, or -1 when nothing is.
    virtual int probe(const char* path) = 0;
    virtual int makeDir(const char* path) = 0;
    virtual int removeDir(const char* path) = 0;
    virtual int removeFile(const char* path) = 0;
    // The extended error information of the last failed call.
    virtual plat::ExtendedError lastError() = 0;
    // A file createNew made is no longer removed should the run be ended from outside.
    virtual void keepIfInterrupted(int handle) = 0;
    // A scratch file removed whoever made it should the run be ended from outside; nullptr: none.
    virtual void scratchIfInterrupted(const char* path) = 0;
    // The host's own words for the last failure or short write since the previous take, for
    // the operator ("Permission denied"); false when the host noted none. Taking forgets it.
    virtual bool takeReason(std::string& text) = 0;
    // Installs the handler consulted on device errors; returns the previous one.
    virtual CriticalErrorHandler setCriticalErrorHandler(CriticalErrorHandler handler) = 0;
};

}  // namespace plat
