#include "platform/host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/host/converted_files.h"
#include "platform/host/dos_wildcard.h"
#include "platform/host/error_table.h"
#include "platform/host/interruption.h"
#include "platform/host/sharing_locks.h"

namespace host {

namespace {

constexpr uint32_t kReadAheadBytes = 64 * 1024;
// Positions past this go to the kernel, which knows its own limit on file offsets.
constexpr int64_t kLargestHeldPosition = int64_t{1} << 40;
constexpr int64_t kPositionUnknown = -1;

// The operator's words where this layer refuses a call the host itself would allow.
constexpr const char* kReasonNotRegular = "not a regular file (a FIFO, a terminal or a device)";

// Read leases: the kernel holds back any other open for writing (and any truncation) of a
// leased file until the lease is given up, and tells this process with kLeaseSignal first. The
// handler gives the lease up at once, so the writer waits no longer than that; every later call
// on the file sees the count of breaks moved and drops the window before it reads.
constexpr int kLeaseSignal = SIGIO;
volatile sig_atomic_t leaseBreaks = 0;

void onLeaseBreak(int, siginfo_t* info, void*) {
    const int saved = errno;
    leaseBreaks = leaseBreaks + 1;
    fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
    errno = saved;
}

bool leaseHandlerInstalled() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(kLeaseSignal, &action, nullptr) == 0;
    }();
    return installed;
}

// A read lease on fd, so that its reads can be served ahead; false when the file cannot have
// one (a writer has it open, a file system without leases, not the file's owner): it is then
// read as it stands, call by call.
bool takeReadLease(int fd) {
    if (!leaseHandlerInstalled()) return false;
    if (fcntl(fd, F_SETSIG, kLeaseSignal) != 0) return false;
    return fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

bool deniesOthers(uint8_t sharing) { return sharing != plat::kSharingDenyNone && sharing != plat::kSharingCompat; }

// Applies the sharing mode of an open; false (errno EAGAIN) on a sharing conflict.
// shutOut: set when the mode denies others and both locks are in force.
bool applySharing(int fd, uint8_t access, uint8_t sharing, bool& shutOut) {
    shutOut = false;
    if (access == plat::kAccessWrite) return true;  // read locks need read access; no mode in use opens write-only
    if (othersHoldLock(fd, kExclusiveByte)) return false;
    if (deniesOthers(sharing)) {
        if (othersHoldLock(fd, kOpenByte)) return false;
        bool taken = true;
        const bool ok = takeReadLock(fd, kOpenByte, &taken) && takeReadLock(fd, kExclusiveByte, &taken);
        shutOut = ok && taken;
        return ok;
    }
    return takeReadLock(fd, kOpenByte);
}

}  // namespace

std::string parentOf(const char* path) {
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return text.substr(0, slash);
}

void PosixFiles::fail(int errnoValue, const char* path) {
    last_ = extendedErrorFor(errnoValue);
    noteReason(std::strerror(errnoValue));
    // A missing directory on the way to the file is "Path not found", not "File not found".
    if (errnoValue == ENOENT && path != nullptr && path[0] != '\0') {
        struct stat info {};
        if (stat(parentOf(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) last_.code = plat::kCodePathNotFound;
    }
}

void PosixFiles::failOnDevice() { last_ = plat::kErrCriticalFail; }

bool PosixFiles::askCritical(int errnoValue, FileOp op, const char* path) {
    const DeviceError device = deviceErrorFor(errnoValue, op);
    if (!device.isDevice) {
        fail(errnoValue, path);
        return false;
    }
    if (critical_ != nullptr && critical_(device.deviceError, device.flags) == plat::CriticalAnswer::Retry) return true;
    noteReason(std::strerror(errnoValue));
    failOnDevice();
    return false;
}

int PosixFiles::open(const char* path, uint8_t mode) {
    if (refuseWildcards(path, ENOENT)) return -1;
    const uint8_t access = plat::modeAccess(mode);
    const uint8_t sharing = plat::modeSharing(mode);
    int flags = access == plat::kAccessRead ? O_RDONLY : access == plat::kAccessWrite ? O_WRONLY : O_RDWR;
    if (mode & plat::kModeNotInherited) flags |= O_CLOEXEC;
    for (;;) {
        // Never a wait in the open (a FIFO without a writer would block it for good); what is
        // opened is then looked at through its descriptor, so nothing can be swapped in between.
        const int fd = ::open(path, flags | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            if (askCritical(saved, FileOp::Open, path)) continue;
            return -1;
        }
        struct stat info {};
        // A directory cannot be opened as a file, and a file marked read-only cannot be
        // opened for writing, also not by root. What is read must be a regular file: a FIFO,
        // a terminal or a device holds no user file or export and could stall the run.
        const bool statted = fstat(fd, &info) == 0;
        if (statted && (S_ISDIR(info.st_mode) || (access != plat::kAccessRead && readOnlyFile(info.st_mode)) ||
                        (access != plat::kAccessWrite && !S_ISREG(info.st_mode)))) {
            ::close(fd);
            fail(EACCES);
            noteReason(S_ISDIR(info.st_mode)   ? std::strerror(EISDIR)
                       : S_ISREG(info.st_mode) ? kReasonReadOnly
                                               : kReasonNotRegular);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // reads and writes wait as ever
        bool shutOut = false;
        if (!applySharing(fd, access, sharing, shutOut)) {
            ::close(fd);
            fail(EAGAIN);
            noteReason(kReasonHeld);
            return -1;
        }
        // Every opener that keeps to the sharing locks is shut out of such a file, as SHARE
        // shut out every DOS program, and no child inherits the handle: its position and
        // length can be kept here. (A writer that ignores the locks is not seen, as it would
        // not have been able to open the file under DOS.) Denying reads alone still lets
        // others write. The length is taken once the locks are in force.
        if (shutOut && (flags & O_CLOEXEC) &&
            (sharing == plat::kSharingDenyAll || sharing == plat::kSharingDenyWrite) && S_ISREG(info.st_mode) &&
            fstat(fd, &info) == 0) {
            hold(fd, static_cast<int64_t>(info.st_size));
        } else if (access == plat::kAccessRead && (flags & O_CLOEXEC) && S_ISREG(info.st_mode)) {
            // A file others may write (the export file is opened so) is read ahead only while
            // a read lease shuts every writer out; the length is taken once it is in force.
            const sig_atomic_t breaks = leaseBreaks;
            if (takeReadLease(fd)) {
                if (fstat(fd, &info) == 0) {
                    hold(fd, static_cast<int64_t>(info.st_size));
                    HeldFile* file = held_[static_cast<size_t>(fd)].get();
                    file->leased = true;
                    file->breaks = &leaseBreaks;
                    file->breaksSeen = breaks;
                } else {
                    fcntl(fd, F_SETLEASE, F_UNLCK);
                }
            }
        }
        return fd;
    }
}

int PosixFiles::create(const char* path, uint8_t attributes) {
    if (refuseWildcards(path, ENOTDIR)) return -1;
    const mode_t permissions = (attributes & plat::kAttrReadOnly) ? 0444 : 0666;
    // An existing file marked read-only is not emptied, also not by root.
    struct stat existing {};
    if (stat(path, &existing) == 0 && readOnlyFile(existing.st_mode)) {
        fail(EACCES);
        noteReason(kReasonReadOnly);
        return -1;
    }
    for (;;) {
        // A file made here, not one that was there, is what an interruption may remove.
        bool madeHere = true;
        int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, permissions);
        if (fd < 0 && errno == EEXIST) {
            madeHere = false;
            fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, permissions);
        }
        if (fd < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            if (askCritical(saved, FileOp::Create, path)) continue;
            return -1;
        }
        // Truncating a file that another process holds would break its sharing mode.
        if (othersHoldLock(fd, kExclusiveByte) || othersHoldLock(fd, kOpenByte)) {
            ::close(fd);
            fail(EAGAIN);
            noteReason(kReasonHeld);
            return -1;
        }
        struct stat info {};
        const bool statted = fstat(fd, &info) == 0;
        if (statted && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            const int saved = errno;
            ::close(fd);
            fail(saved);
            return -1;
        }
        if (madeHere && statted) interruptionNoteCreated(info.st_dev, info.st_ino);
        return fd;
    }
}

int PosixFiles::createNew(const char* path, uint8_t mode, const char* shownName) {
    if (refuseWildcards(path, ENOTDIR)) return -1;
    for (;;) {
        int fd = -1;
        int openError = 0;
        {
            // From the moment the file exists until it is known for removal, an ending signal waits.
            const InterruptionsHeld held;
            // O_EXCL: whatever stands at the path, a dangling link included, is never opened.
            fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            openError = errno;
            struct stat info {};
            if (fd >= 0 && fstat(fd, &info) == 0) {
                interruptionNoteCreated(info.st_dev, info.st_ino);
                if (interruptionGuard(path, info.st_dev, info.st_ino, shownName))
                    guarded_.push_back({fd, info.st_dev, info.st_ino});
            }
        }
        if (fd < 0) {
            if (openError == EINTR) continue;
            if (askCritical(openError, FileOp::Create, path)) continue;
            return -1;
        }
        // Nobody else can have it open yet: the sharing locks are taken for whoever comes next.
        bool shutOut = false;
        applySharing(fd, plat::modeAccess(mode), plat::modeSharing(mode), shutOut);
        if (shutOut &&
            (plat::modeSharing(mode) == plat::kSharingDenyAll || plat::modeSharing(mode) == plat::kSharingDenyWrite))
            hold(fd, 0);
        unsyncedFolders_[fd] = parentOf(path);
        return fd;
    }
}

PosixFiles::HeldFile* PosixFiles::held(int handle) {
    // A negative handle wraps to a number beyond any index.
    if (static_cast<size_t>(handle) >= held_.size()) return nullptr;
    HeldFile* file = held_[static_cast<size_t>(handle)].get();
    if (file != nullptr && file->leased && file->breaksSeen != leaseBreaks) return dropLease(handle, *file);
    return file;
}

// The held file on handle while nothing has changed about it; nullptr sends the call the
// general way (held), which also drops a broken lease.
inline PosixFiles::HeldFile* PosixFiles::heldAsBefore(int handle) const {
    if (static_cast<size_t>(handle) >= held_.size()) return nullptr;
    HeldFile* file = held_[static_cast<size_t>(handle)].get();
    if (file != nullptr && file->leased && file->breaksSeen != leaseBreaks) return nullptr;
    return file;
}

// A writer is on its way: from here on the file is read as it stands.
PosixFiles::HeldFile* PosixFiles::dropLease(int handle, HeldFile& file) {
    placeKernelPosition(handle, file);
    fcntl(handle, F_SETLEASE, F_UNLCK);
    retire(handle);
    return nullptr;
}

void PosixFiles::retire(int handle) {
    const auto index = static_cast<size_t>(handle);
    held_[index]->windowLength = 0;  // nothing is read or written through what is shared
    held_[index]->kernelPosition = kPositionUnknown;
    if (index >= retired_.size()) retired_.resize(index + 1);
    retired_[index] = std::move(held_[index]);
}

void PosixFiles::hold(int handle, int64_t size) {
    if (static_cast<size_t>(handle) >= held_.size()) held_.resize(static_cast<size_t>(handle) + 1);
    auto file = std::make_unique<HeldFile>();
    file->size = size;
    file->handle = handle;
    file->owner = this;
    file->append = appendHeld;
    held_[static_cast<size_t>(handle)] = std::move(file);
}

void PosixFiles::release(int handle) {
    HeldFile* file = held(handle);
    if (file == nullptr) return;
    if (file->leased) fcntl(handle, F_SETLEASE, F_UNLCK);
    retire(handle);
}

// Serves a read that does not lie wholly inside the window by filling the window from the
// position first. False: the read goes to the file as it stands, byte for byte, so that the
// end of the file, a failure and a device error are met exactly where they would be.
bool PosixFiles::readIntoWindow(int handle, HeldFile& file, void* buffer, uint32_t count) {
    if (count == 0 || count > kReadAheadBytes) return false;
    if (file.window.empty()) {
        file.window.resize(kReadAheadBytes);
        file.windowBytes = file.window.data();
    }
    file.windowLength = 0;
    ssize_t got;
    do {
        got = ::pread(handle, file.window.data(), kReadAheadBytes, static_cast<off_t>(file.position));
    } while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(count)) return false;
    file.windowStart = file.position;
    file.windowLength = static_cast<uint32_t>(got);
    std::memcpy(buffer, file.window.data(), count);
    file.position += count;
    return true;
}

// Gives the descriptor the position kept here before a call that uses its offset.
bool PosixFiles::placeKernelPosition(int handle, HeldFile& file) {
    if (file.kernelPosition == file.position) return true;
    if (lseek(handle, static_cast<off_t>(file.position), SEEK_SET) < 0) {
        fail(errno);
        return false;
    }
    file.kernelPosition = file.position;
    return true;
}

// The common calls on a held file (a read inside the window, a move, a whole write at the
// kernel's position) are answered first, in few steps; every other goes the general way.
int32_t PosixFiles::read(int handle, void* buffer, uint32_t count) {
    if (HeldFile* file = heldAsBefore(handle); file != nullptr && count != 0) {
        const int64_t at = file->position - file->windowStart;
        if (at >= 0 && at + count <= file->windowLength) {
            std::memcpy(buffer, file->window.data() + at, count);
            file->position += count;
            return static_cast<int32_t>(count);
        }
    }
    return readGeneral(handle, buffer, count);
}

int32_t PosixFiles::readGeneral(int handle, void* buffer, uint32_t count) {
    HeldFile* file = held(handle);
    if (file == nullptr || count == 0) return readDirect(handle, buffer, count);
    return readHeld(handle, *file, buffer, count);
}

int32_t PosixFiles::readHeld(int handle, HeldFile& file, void* buffer, uint32_t count) {
    if (readIntoWindow(handle, file, buffer, count)) return static_cast<int32_t>(count);
    if (!placeKernelPosition(handle, file)) return -1;
    const int32_t got = readDirect(handle, buffer, count);
    if (got < 0) {
        // The position kept here stays where the read started; the descriptor's is asked
        // again before its next use.
        file.kernelPosition = kPositionUnknown;
        return got;
    }
    file.position = file.kernelPosition = file.position + got;
    return got;
}

// A failure after part of a transfer fails the whole operation, as the DOS call did: the
// descriptor's position goes back to where the operation started, so that a retry reads or
// writes the same bytes again, and nothing that came before the failure passes for a short
// count (the end of the file, or a full disk).
void PosixFiles::putBack(int handle, uint32_t done) {
    if (done > 0) lseek(handle, -static_cast<off_t>(done), SEEK_CUR);
}

int32_t PosixFiles::readDirect(int handle, void* buffer, uint32_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, bytes + done, count - done);
        if (got > 0) {
            done += static_cast<uint32_t>(got);
            continue;
        }
        if (got == 0) break;  // end of file: a short count
        if (errno == EINTR) continue;
        const int saved = errno;
        if (askCritical(saved, FileOp::Read)) continue;
        putBack(handle, done);
        return -1;
    }
    return static_cast<int32_t>(done);
}

// A write of count bytes (not 0) on a held file whose descriptor stands at the position kept here.
inline int32_t PosixFiles::writeHeld(int handle, HeldFile& file, const void* buffer, uint32_t count) {
    file.windowLength = 0;  // what is written is read from the file again
    const ssize_t put = ::write(handle, buffer, count);
    if (put != static_cast<ssize_t>(count))
        return afterHeldWrite(handle, file, count, writeRest(handle, buffer, count, put));
    file.position = file.kernelPosition = file.position + put;
    if (file.position > file.size) file.size = file.position;
    return static_cast<int32_t>(count);
}

int32_t PosixFiles::write(int handle, const void* buffer, uint32_t count) {
    if (HeldFile* file = heldAsBefore(handle); file != nullptr && count != 0 && file->kernelPosition == file->position)
        return writeHeld(handle, *file, buffer, count);
    return writeGeneral(handle, buffer, count);
}

int32_t PosixFiles::writeGeneral(int handle, const void* buffer, uint32_t count) {
    HeldFile* file = held(handle);
    if (file == nullptr) return writeDirect(handle, buffer, count);
    file->windowLength = 0;  // what is written is read from the file again
    if (!placeKernelPosition(handle, *file)) return -1;
    return afterHeldWrite(handle, *file, count, writeDirect(handle, buffer, count));
}

// What a write of count bytes that answered put tells of a held file.
int32_t PosixFiles::afterHeldWrite(int handle, HeldFile& file, uint32_t count, int32_t put) {
    if (put < 0) {
        // Part of the data may be in the file, past the length known here.
        file.kernelPosition = kPositionUnknown;
        struct stat info {};
        if (fstat(handle, &info) == 0) file.size = static_cast<int64_t>(info.st_size);
        return put;
    }
    file.position = file.kernelPosition = file.position + put;
    if (count == 0)
        file.size = file.position;
    else if (file.position > file.size)
        file.size = file.position;
    return put;
}

// The whole of count in one call is the rule; anything else (count 0, a short or failed
// write) goes the careful way.
int32_t PosixFiles::writeDirect(int handle, const void* buffer, uint32_t count) {
    if (count != 0) {
        const ssize_t put = ::write(handle, buffer, count);
        if (put == static_cast<ssize_t>(count)) return static_cast<int32_t>(count);
        return writeRest(handle, buffer, count, put);
    }
    const off_t position = lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ftruncate(handle, position) != 0) {
        fail(errno);
        return -1;
    }
    return 0;
}

// The rest of a write whose first call answered first.
int32_t PosixFiles::writeRest(int handle, const void* buffer, uint32_t count, ssize_t first) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    ssize_t put = first;
    for (;;) {
        if (put > 0) {
            done += static_cast<uint32_t>(put);
            if (done >= count) break;
            put = ::write(handle, bytes + done, count - done);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            put = ::write(handle, bytes + done, count - done);
            continue;
        }
        const int saved = put < 0 ? errno : ENOSPC;
        // Running out of room is a short write, as it always was.
        if (saved == ENOSPC || saved == EDQUOT || saved == EFBIG) {
            noteReason(std::strerror(saved));
            break;
        }
        if (askCritical(saved, FileOp::Write)) {
            put = ::write(handle, bytes + done, count - done);
            continue;
        }
        putBack(handle, done);
        return -1;
    }
    return static_cast<int32_t>(done);
}

int64_t PosixFiles::seek(int handle, int64_t offset, int whence) {
    // A held file's position is known here: a move within it needs no system call.
    if (HeldFile* file = heldAsBefore(handle);
        file != nullptr && (whence == plat::kSeekStart || whence == plat::kSeekCurrent || whence == plat::kSeekEnd)) {
        const int64_t base = whence == plat::kSeekStart     ? 0
                             : whence == plat::kSeekCurrent ? file->position
                                                            : file->size;
        const int64_t target = base + offset;
        if (target >= 0 && target <= kLargestHeldPosition) {
            file->position = target;
            return target;
        }
    }
    return seekGeneral(handle, offset, whence);
}

// A record wholly inside a held file's window is handed out where it lies: the first steps of
// the seek and of the read, answered at once. Every other goes through the two calls.
int32_t PosixFiles::readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes) {
    if (HeldFile* file = heldAsBefore(handle); file != nullptr && count != 0 && offset <= kLargestHeldPosition) {
        const int64_t at = offset - file->windowStart;
        if (at >= 0 && at + count <= file->windowLength) {
            bytes = file->window.data() + at;
            file->position = offset + count;
            return static_cast<int32_t>(count);
        }
    }
    return readAtGeneral(handle, offset, buffer, count, bytes);
}

plat::HeldState* PosixFiles::heldState(int handle) { return heldAsBefore(handle); }

// Apart from the fast paths, so that they need no registers of their own.
[[gnu::noinline]] int32_t PosixFiles::readAtGeneral(int handle, int64_t offset, void* buffer, uint32_t count,
                                                    const uint8_t*& bytes) {
    return FileServices::readAt(handle, offset, buffer, count, bytes);
}

// A held file whose descriptor stands at its end in range: the seek is answered here and the
// write goes straight out, as the two calls' first steps would. Every other takes the two calls.
int32_t PosixFiles::writeAtEnd(int handle, const void* buffer, uint32_t count, int64_t lowest, int64_t highest) {
    HeldFile* file = heldAsBefore(handle);
    if (file == nullptr || count == 0) return writeAtEndGeneral(handle, buffer, count, lowest, highest);
    const int64_t end = file->size;
    if (file->kernelPosition != end || end < lowest || end > std::min(highest, kLargestHeldPosition))
        return writeAtEndGeneral(handle, buffer, count, lowest, highest);
    file->position = end;
    return writeHeld(handle, *file, buffer, count);
}

// writeAtEnd's fast path for a caller that made its checks: only the file is looked at again after
// the write, so that little needs keeping across it.
int32_t PosixFiles::appendHeld(plat::HeldState& state, const void* buffer, uint32_t count) {
    auto& file = static_cast<HeldFile&>(state);
    file.position = file.size;
    file.windowLength = 0;  // what is written is read from the file again
    const ssize_t put = ::write(file.handle, buffer, count);
    if (put != static_cast<ssize_t>(count)) return file.owner->afterShortAppend(file, buffer, count, put);
    // Written whole at the end, where the descriptor stood: all three move on by count.
    file.size += count;
    file.position = file.kernelPosition = file.size;
    return static_cast<int32_t>(count);
}

int32_t PosixFiles::afterShortAppend(HeldFile& file, const void* buffer, uint32_t count, ssize_t put) {
    return afterHeldWrite(file.handle, file, count, writeRest(file.handle, buffer, count, put));
}

[[gnu::noinline]] int32_t PosixFiles::writeAtEndGeneral(int handle, const void* buffer, uint32_t count, int64_t lowest,
                                                        int64_t highest) {
    return FileServices::writeAtEnd(handle, buffer, count, lowest, highest);
}

int64_t PosixFiles::seekGeneral(int handle, int64_t offset, int whence) {
    const int hostWhence = whence == plat::kSeekStart     ? SEEK_SET
                           : whence == plat::kSeekCurrent ? SEEK_CUR
                           : whence == plat::kSeekEnd     ? SEEK_END
                                                          : -1;
    if (hostWhence < 0) {
        fail(EINVAL);
        return -1;
    }
    if (HeldFile* file = held(handle)) {
        const int64_t base = whence == plat::kSeekStart     ? 0
                             : whence == plat::kSeekCurrent ? file->position
                                                            : file->size;
        const int64_t target = base + offset;
        if (target < 0) {  // what lseek answers for a position before the start
            fail(EINVAL);
            return -1;
        }
        if (target <= kLargestHeldPosition) {
            file->position = target;
            return target;
        }
        if (!placeKernelPosition(handle, *file)) return -1;
        const off_t position = lseek(handle, static_cast<off_t>(offset), hostWhence);
        if (position < 0) {
            fail(errno);
            return -1;
        }
        file->position = file->kernelPosition = static_cast<int64_t>(position);
        return static_cast<int64_t>(position);
    }
    const off_t position = lseek(handle, static_cast<off_t>(offset), hostWhence);
    if (position < 0) {
        fail(errno);
        return -1;
    }
    return static_cast<int64_t>(position);
}

int PosixFiles::close(int handle) {
    release(handle);
    if (static_cast<size_t>(handle) < retired_.size()) retired_[static_cast<size_t>(handle)].reset();
    unsyncedFolders_.erase(handle);
    keepIfInterrupted(handle);
    if (::close(handle) != 0 && errno != EINTR) {
        fail(errno);
        return -1;
    }
    return 0;
}

int PosixFiles::flush(int handle) {
    // EINVAL: a file system without the call; nothing more can be done there.
    while (fdatasync(handle) != 0 && errno != EINVAL) {
        if (errno == EINTR) continue;
        const int saved = errno;
        if (askCritical(saved, FileOp::Write)) continue;
        return -1;
    }
    // A new file is on disk only once its folder's entry is.
    const auto folder = unsyncedFolders_.find(handle);
    if (folder == unsyncedFolders_.end()) return 0;
    if (const int error = syncFolder(folder->second); error != 0) {
        fail(error);
        return -1;
    }
    unsyncedFolders_.erase(folder);
    return 0;
}

int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EPERM ? 0 : errno;
    int error = 0;
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL) error = errno;
        break;
    }
    ::close(fd);
    return error;
}

void PosixFiles::noteConverted(int handle) {
    struct stat info {};
    if (fstat(handle, &info) == 0) noteConvertedFile(info.st_dev, info.st_ino);
}

int PosixFiles::dup(int handle) {
    // A duplicate shares the descriptor's offset: from here on the kernel keeps it for both.
    if (HeldFile* file = held(handle)) {
        if (!placeKernelPosition(handle, *file)) return -1;
        release(handle);
    }
    const int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        fail(errno);
        return -1;
    }
    return fd;
}

int PosixFiles::probe(const char* path) {
    if (path == nullptr || path[0] == '\0') return -1;
    const std::string text(path);
    if (hasWildcard(text)) return probeWildcard(text);
    struct stat info {};
    if (stat(path, &info) != 0) {
        const int saved = errno;
        // A link to nothing is still something there: never create through it.
        if (lstat(path, &info) == 0) return plat::kAttrArchive;
        // Nothing there is no failure; what else stops the look (a folder that cannot be
        // searched) is the operator's to know.
        if (saved != ENOENT && saved != ENOTDIR) noteReason(std::strerror(saved));
        return -1;
    }
    int attributes = S_ISDIR(info.st_mode) ? plat::kAttrDirectory : plat::kAttrArchive;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= plat::kAttrReadOnly;
    return attributes;
}

// A directory search: the first name in the folder that the last name's wildcards match.
// Wildcards in a folder's name match nothing, as on DOS.
int PosixFiles::probeWildcard(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (hasWildcard(folder)) return -1;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return -1;
    int attributes = -1;
    while (const dirent* entry = readdir(dir)) {
        if (!dosWildcardMatch(pattern, entry->d_name)) continue;
        attributes = probe((folder + "/" + entry->d_name).c_str());
        if (attributes >= 0) break;
    }
    closedir(dir);
    return attributes;
}

// No file is ever opened or made under a name with wildcard characters: such a name fails
// as DOS fails it (open: file not found; create and make directory: path not found).
bool PosixFiles::refuseWildcards(const char* path, int errnoValue) {
    if (path == nullptr || !hasWildcard(path)) return false;
    fail(errnoValue);
    return true;
}

int PosixFiles::makeDir(const char* path) {
    if (refuseWildcards(path, ENOTDIR)) return -1;
    if (::mkdir(path, 0777) != 0) {
        fail(errno, path);
        return -1;
    }
    return 0;
}

int PosixFiles::removeDir(const char* path) {
    if (::rmdir(path) != 0) {
        fail(errno, path);
        return -1;
    }
    return 0;
}

int PosixFiles::removeFile(const char* path) {
    if (::unlink(path) != 0) {
        fail(errno, path);
        return -1;
    }
    return 0;
}

void PosixFiles::keepIfInterrupted(int handle) {
    for (size_t i = 0; i < guarded_.size();) {
        if (guarded_[i].handle != handle) {
            ++i;
            continue;
        }
        interruptionUnguard(guarded_[i].device, guarded_[i].inode);
        guarded_.erase(guarded_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PosixFiles::scratchIfInterrupted(const char* path) { interruptionSetScratch(path); }

plat::ExtendedError PosixFiles::lastError() { return last_; }

bool PosixFiles::takeReason(std::string& text) {
    if (reason_.empty()) return false;
    text.swap(reason_);
    reason_.clear();
    return true;
}

plat::CriticalErrorHandler PosixFiles::setCriticalErrorHandler(plat::CriticalErrorHandler handler) {
    const plat::CriticalErrorHandler previous = critical_;
    critical_ = handler;
    return previous;
}

}  // namespace host
