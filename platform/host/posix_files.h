// File services on POSIX: sharing modes through open-file-description locks, device errors
// through the installed critical-error handler.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host/error_table.h"

namespace host {

// The operator's words where a refusal is this layer's, not the host's (the report's too).
inline constexpr const char* kReasonReadOnly = "marked read-only (no write permission bits)";
inline constexpr const char* kReasonHeld = "held by another program";

// Puts a folder's entries on stable storage: 0, or the errno of the failure. A folder that may
// be written but not read cannot be opened for it, and a file system without the call has
// nothing to do: both count as done.
int syncFolder(const std::string& folder);
// The folder that holds path, trailing slashes aside: "." for a bare name, "/" at the root.
std::string parentOf(const char* path);

class PosixFiles : public plat::FileServices {
public:
    int open(const char* path, uint8_t mode) override;
    int create(const char* path, uint8_t attributes) override;
    int createNew(const char* path, uint8_t mode, const char* shownName) override;
    int32_t read(int handle, void* buffer, uint32_t count) override;
    int32_t write(int handle, const void* buffer, uint32_t count) override;
    int64_t seek(int handle, int64_t offset, int whence) override;
    int32_t readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes) override;
    int32_t writeAtEnd(int handle, const void* buffer, uint32_t count, int64_t lowest, int64_t highest) override;
    plat::HeldState* heldState(int handle) override;
    int close(int handle) override;
    int flush(int handle) override;
    void noteConverted(int handle) override;
    int dup(int handle) override;
    int probe(const char* path) override;
    int makeDir(const char* path) override;
    int removeDir(const char* path) override;
    int removeFile(const char* path) override;
    void keepIfInterrupted(int handle) override;
    void scratchIfInterrupted(const char* path) override;
    plat::ExtendedError lastError() override;
    bool takeReason(std::string& text) override;
    plat::CriticalErrorHandler setCriticalErrorHandler(plat::CriticalErrorHandler handler) override;

private:
    // A regular file that this program holds shut to every other writer (by its sharing mode, or
    // by a read lease while the kernel keeps it): its position and length are known here, so
    // seeks need no system call, and reads are served from a read-ahead window that holds
    // exactly what the file holds.
    // Its positions (kernelPosition: the descriptor's own offset), length, window and, for a
    // leased file, the count of lease breaks when the lease was taken are shared with the
    // callers (heldState).
    struct HeldFile : plat::HeldState {
        std::vector<uint8_t> window;
        bool leased = false;  // shut to writers by a read lease, not by the sharing locks
        int handle = -1;
        PosixFiles* owner = nullptr;
    };
    static int32_t appendHeld(plat::HeldState& state, const void* buffer, uint32_t count);
    HeldFile* held(int handle);
    HeldFile* heldAsBefore(int handle) const;
    HeldFile* dropLease(int handle, HeldFile& file);
    void hold(int handle, int64_t size);
    void release(int handle);
    void retire(int handle);
    int32_t readGeneral(int handle, void* buffer, uint32_t count);
    int32_t readHeld(int handle, HeldFile& file, void* buffer, uint32_t count);
    bool readIntoWindow(int handle, HeldFile& file, void* buffer, uint32_t count);
    bool placeKernelPosition(int handle, HeldFile& file);
    int32_t readDirect(int handle, void* buffer, uint32_t count);
    int32_t writeGeneral(int handle, const void* buffer, uint32_t count);
    int32_t writeHeld(int handle, HeldFile& file, const void* buffer, uint32_t count);
    int32_t readAtGeneral(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes);
    int32_t writeAtEndGeneral(int handle, const void* buffer, uint32_t count, int64_t lowest, int64_t highest);
    int32_t afterShortAppend(HeldFile& file, const void* buffer, uint32_t count, ssize_t put);
    int32_t afterHeldWrite(int handle, HeldFile& file, uint32_t count, int32_t put);
    int32_t writeDirect(int handle, const void* buffer, uint32_t count);
    int32_t writeRest(int handle, const void* buffer, uint32_t count, ssize_t first);
    int64_t seekGeneral(int handle, int64_t offset, int whence);
    static void putBack(int handle, uint32_t done);

    int probeWildcard(const std::string& path);
    bool refuseWildcards(const char* path, int errnoValue);
    void fail(int errnoValue, const char* path = nullptr);
    // Keeps the host's words for a failure or short write until the system takes them.
    void noteReason(const char* text) { reason_ = text; }
    void failOnDevice();
    // True when the operation is to be repeated after a device error; false: failed.
    bool askCritical(int errnoValue, FileOp op, const char* path = nullptr);

    plat::ExtendedError last_{};
    std::string reason_;
    plat::CriticalErrorHandler critical_ = nullptr;
    std::vector<std::unique_ptr<HeldFile>> held_;  // indexed by handle
    // Files no longer held, kept (with an empty window) until the handle's close, as a caller
    // may still look at their window.
    std::vector<std::unique_ptr<HeldFile>> retired_;
    struct Guarded {
        int handle;
        dev_t device;
        ino_t inode;
    };
    std::vector<Guarded> guarded_;                // handles of files an interruption removes
    std::map<int, std::string> unsyncedFolders_;  // handle of a file createNew made: its folder
};

}  // namespace host
