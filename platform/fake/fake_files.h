// In-memory file services for unit tests: files as byte vectors, DOS-style handles, open
// modes and sharing, directories and attributes, a record of every call, and failures
// injected as data (an error, a device error through the critical handler, a short transfer).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace fake {

class FakeClock;

// The operations and the extended errors the fake reports itself (and the tests inject), as
// the DOS interface defines them.
using plat::FileOp;
using plat::kErrAccessDenied;
using plat::kErrBadHandle;
using plat::kErrFileNotFound;
using plat::kErrLockViolation;
using plat::kErrPathNotFound;
using plat::kErrSharingViolation;

inline constexpr int kForever = -1;

enum class FaultKind : uint8_t {
    Error,   // the call fails with `error`
    Device,  // the critical handler is asked; Fail: the call fails with kErrCriticalFail, Retry: it is repeated
    Short,   // a read or write moves at most `fitBytes` bytes and reports that count
};

// One injected failure. A call matches when its operation, path and handle match; the first
// `skip` matching calls go through, the next `times` fail (kForever: all), and a fault with
// `untilTime` set stops matching once the clock's time of day (hundredths of a second since
// midnight, FakeClock::now()) has reached that value.
struct Fault {
    FileOp op = FileOp::Any;
    std::string path;  // "" any; for handle calls, the path the handle was opened with
    int handle = -1;   // -1 any
    int skip = 0;
    int times = 1;
    uint32_t untilTime = 0;  // 0: not bound to the clock
    FaultKind kind = FaultKind::Error;
    plat::ExtendedError error = plat::kErrAccessDenied;
    uint8_t deviceError = 0;
    uint8_t deviceFlags = plat::kCriticalRetryAllowed;
    uint32_t fitBytes = 0;
    std::string reason;  // the host's words for it, handed out by takeReason ("" none)
};

// Shorthands for the usual faults; adjust fields (skip, times, untilTime) on the result.
Fault failWith(FileOp op, plat::ExtendedError error, int times = 1);
Fault failPath(FileOp op, const std::string& path, plat::ExtendedError error, int times = 1);
Fault failNth(FileOp op, int nth, plat::ExtendedError error);  // nth counted from 1
Fault deviceFault(FileOp op, uint8_t deviceError, bool retryAllowed, int times = 1);
Fault shortTransfer(FileOp op, uint32_t fitBytes, int times = 1);

// One call as the system made it.
struct FileCall {
    FileOp op;
    std::string path;    // open/create/probe/dir/remove, or the path behind the handle
    int handle = -1;     // read/write/seek/close/dup
    uint32_t count = 0;  // read/write byte count
    uint8_t mode = 0;    // open mode, create attributes
    int64_t result = 0;
};

class FakeFileServices : public plat::FileServices {
public:
    FakeFileServices();

    // Contents. Paths are compared as given (exact, case-sensitive). A file or directory
    // whose parent ("a/b" for "a/b/c", "/" or "\" separators) is not a directory cannot be created.
    void addFile(const std::string& path, const std::vector<uint8_t>& bytes, uint8_t attributes = plat::kAttrArchive);
    void addFile(const std::string& path, const std::string& text, uint8_t attributes = plat::kAttrArchive);
    void addDir(const std::string& path);
    void setAttributes(const std::string& path, uint8_t attributes);
    bool exists(const std::string& path) const;
    std::vector<uint8_t> bytes(const std::string& path) const;  // empty when missing
    std::string text(const std::string& path) const;
    // Total bytes all files may hold; a write beyond it is short (default: unlimited).
    void setCapacity(uint64_t bytes);
    // Handles are handed out from here upwards, lowest free first (default 5, past the standard ones).
    void setFirstHandle(int handle);

    // Another program holding an existing file open with a DOS open mode: a hold id, or -1
    // when there is no such file. Sharing checks count holds like handles.
    int holdOpen(const std::string& path, uint8_t mode);
    void release(int holdId);

    // Faults. Faults with untilTime read this clock (without one: plat::clock()'s time of day).
    void addFault(const Fault& fault);
    void clearFaults();
    void setClock(FakeClock* clock);

    // What happened.
    const std::vector<FileCall>& calls() const { return calls_; }
    int callCount(FileOp op) const;
    const std::vector<std::string>& created() const { return created_; }  // create and makeDir, in order
    const std::vector<std::string>& removed() const { return removed_; }  // removeFile and removeDir
    // What an interruption would remove now: guarded handles with their shown names.
    const std::map<int, std::string>& interruptGuards() const { return interruptGuards_; }
    // The paths noteConverted was told of, in order.
    const std::vector<std::string>& converted() const { return converted_; }
    bool isOpen(int handle) const;
    int openHandleCount() const;
    uint8_t modeOf(int handle) const;      // the mode a handle was opened with (0 when not open)
    std::string pathOf(int handle) const;  // "" when not open
    int64_t positionOf(int handle) const;  // -1 when not open
    plat::CriticalErrorHandler criticalHandler() const { return critical_; }

    // plat::FileServices
    int open(const char* path, uint8_t mode) override;
    int create(const char* path, uint8_t attributes) override;
    // Recorded and faulted as a Create (with the open mode in the record).
    int createNew(const char* path, uint8_t mode, const char* shownName) override;
    int32_t read(int handle, void* buffer, uint32_t count) override;
    int32_t write(int handle, const void* buffer, uint32_t count) override;
    int64_t seek(int handle, int64_t offset, int whence) override;
    // Recorded and faulted as the seek and the read it stands for; a read of the whole count is
    // handed out where the file's bytes lie. writeAtEnd is the two calls it stands for.
    int32_t readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes) override;
    int close(int handle) override;
    int flush(int handle) override;
    void noteConverted(int handle) override;
    int dup(int handle) override;
    int probe(const char* path) override;
    int makeDir(const char* path) override;
    int removeDir(const char* path) override;
    int removeFile(const char* path) override;
    void keepIfInterrupted(int handle) override;
    // No run of the fakes is ended from outside, so no scratch file needs noting.
    void scratchIfInterrupted(const char*) override {}
    plat::ExtendedError lastError() override { return lastError_; }
    bool takeReason(std::string& text) override;
    plat::CriticalErrorHandler setCriticalErrorHandler(plat::CriticalErrorHandler handler) override;

private:
    struct Entry {
        std::vector<uint8_t> data;
        uint8_t attributes = plat::kAttrArchive;
    };
    struct OpenFile {  // one open of a file; duplicated handles share it, and its position
        std::string path;
        uint8_t mode = 0;
        int64_t position = 0;
    };
    struct ActiveFault {
        Fault fault;
        int seen = 0;    // matching calls so far
        int failed = 0;  // of them, failed
    };
    enum class Injected : uint8_t { None, Failed, Short };

    Injected inject(FileOp op, const std::string& path, int handle, uint32_t& count);
    int32_t readInto(int handle, void* buffer, uint32_t count, const uint8_t** bytes);
    int64_t fail(const plat::ExtendedError& error);
    int64_t record(FileOp op, const std::string& path, int handle, uint32_t count, uint8_t mode, int64_t result);
    bool parentExists(const std::string& path) const;
    uint32_t timeOfDay() const;
    bool sharingAllows(const std::string& path, uint8_t mode) const;
    int freeHandle() const;
    uint64_t totalBytes() const;
    OpenFile* openFile(int handle) const;

    std::map<std::string, Entry> files_;
    std::set<std::string> dirs_;
    std::map<int, std::shared_ptr<OpenFile>> handles_;
    std::map<int, std::shared_ptr<OpenFile>> holds_;
    int nextHoldId_ = 1;
    std::vector<ActiveFault> faults_;
    std::vector<FileCall> calls_;
    std::vector<std::string> created_;
    std::vector<std::string> removed_;
    std::map<int, std::string> interruptGuards_;
    std::vector<std::string> converted_;
    plat::ExtendedError lastError_{};
    std::string reason_;  // noted by the last fault that names one, until taken
    plat::CriticalErrorHandler critical_ = nullptr;
    FakeClock* clock_ = nullptr;
    uint64_t capacity_ = UINT64_MAX;
    int firstHandle_ = 5;
};

}  // namespace fake
