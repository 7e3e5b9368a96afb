#include "platform/host/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/error_table.h"

namespace host {

namespace {

constexpr uint8_t kAccessMask = 0x07;
constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kSharingShift = 4;
constexpr uint8_t kSharingMask = 0x07;
constexpr uint8_t kSharingCompat = 0;
constexpr uint8_t kSharingDenyNone = 4;
constexpr uint8_t kNotInherited = 0x80;

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// Reserved bytes far beyond any data carry the sharing state between processes:
// every opener holds a read lock on kOpenByte; an opener that denies others also holds
// one on kExclusiveByte, and tests kOpenByte for anyone else first.
constexpr off_t kOpenByte = 0x7FFFFFFFFFFFFF00;
constexpr off_t kExclusiveByte = 0x7FFFFFFFFFFFFF01;

bool othersHoldLock(int fd, off_t byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) < 0) return false;  // no lock support: nothing to enforce
    return probe.l_type != F_UNLCK;
}

bool takeReadLock(int fd, off_t byte) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    return errno != EAGAIN && errno != EACCES;  // only a real conflict refuses the open
}

bool deniesOthers(uint8_t sharing) { return sharing != kSharingDenyNone && sharing != kSharingCompat; }

// Applies the sharing mode of an open; false (errno EAGAIN) on a sharing conflict.
bool applySharing(int fd, uint8_t access, uint8_t sharing) {
    if (access == kAccessWrite) return true;  // read locks need read access; no mode in use opens write-only
    if (othersHoldLock(fd, kExclusiveByte)) return false;
    if (deniesOthers(sharing)) {
        if (othersHoldLock(fd, kOpenByte)) return false;
        return takeReadLock(fd, kOpenByte) && takeReadLock(fd, kExclusiveByte);
    }
    return takeReadLock(fd, kOpenByte);
}

std::string parentOf(const char* path) {
    std::string text(path);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return text.substr(0, slash);
}

}  // namespace

void PosixFiles::fail(int errnoValue, const char* path) {
    last_ = extendedErrorFor(errnoValue);
    // A missing directory on the way to the file is "Path not found", not "File not found".
    if (errnoValue == ENOENT && path != nullptr && path[0] != '\0') {
        struct stat info {};
        if (stat(parentOf(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) last_.code = kCodePathNotFound;
    }
}

void PosixFiles::failOnDevice() {
    last_ = {kCodeFailOnCritical, 13, 4, 2};
}

bool PosixFiles::askCritical(int errnoValue, int op) {
    const DeviceError device = deviceErrorFor(errnoValue, static_cast<FileOp>(op));
    if (!device.isDevice) {
        fail(errnoValue);
        return false;
    }
    if (critical_ != nullptr && critical_(device.deviceError, device.flags) == plat::CriticalAnswer::Retry)
        return true;
    failOnDevice();
    return false;
}

int PosixFiles::open(const char* path, uint8_t mode) {
    const uint8_t access = mode & kAccessMask;
    const uint8_t sharing = (mode >> kSharingShift) & kSharingMask;
    int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
    if (mode & kNotInherited) flags |= O_CLOEXEC;
    for (;;) {
        const int fd = ::open(path, flags | O_NOCTTY);
        if (fd < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            if (askCritical(saved, static_cast<int>(FileOp::Open))) continue;
            if (!deviceErrorFor(saved, FileOp::Open).isDevice) fail(saved, path);
            return -1;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd);
            fail(EACCES);
            return -1;
        }
        if (!applySharing(fd, access, sharing)) {
            ::close(fd);
            fail(EAGAIN);
            return -1;
        }
        return fd;
    }
}

int PosixFiles::create(const char* path, uint8_t attributes) {
    const mode_t permissions = (attributes & kAttrReadOnly) ? 0444 : 0666;
    for (;;) {
        const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, permissions);
        if (fd < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            if (askCritical(saved, static_cast<int>(FileOp::Create))) continue;
            if (!deviceErrorFor(saved, FileOp::Create).isDevice) fail(saved, path);
            return -1;
        }
        // Truncating a file that another process holds would break its sharing mode.
        if (othersHoldLock(fd, kExclusiveByte) || othersHoldLock(fd, kOpenByte)) {
            ::close(fd);
            fail(EAGAIN);
            return -1;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            const int saved = errno;
            ::close(fd);
            fail(saved);
            return -1;
        }
        return fd;
    }
}

int32_t PosixFiles::read(int handle, void* buffer, uint32_t count) {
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
        if (askCritical(saved, static_cast<int>(FileOp::Read))) continue;
        if (done > 0) break;
        return -1;
    }
    return static_cast<int32_t>(done);
}

int32_t PosixFiles::write(int handle, const void* buffer, uint32_t count) {
    if (count == 0) {
        const off_t position = lseek(handle, 0, SEEK_CUR);
        if (position < 0 || ftruncate(handle, position) != 0) {
            fail(errno);
            return -1;
        }
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle, bytes + done, count - done);
        if (put > 0) {
            done += static_cast<uint32_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        const int saved = put < 0 ? errno : ENOSPC;
        // Running out of room is a short write, as it always was.
        if (saved == ENOSPC || saved == EDQUOT || saved == EFBIG) break;
        if (askCritical(saved, static_cast<int>(FileOp::Write))) continue;
        if (done > 0) break;
        return -1;
    }
    return static_cast<int32_t>(done);
}

int64_t PosixFiles::seek(int handle, int64_t offset, int whence) {
    const int hostWhence = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (hostWhence < 0) {
        fail(EINVAL);
        return -1;
    }
    const off_t position = lseek(handle, static_cast<off_t>(offset), hostWhence);
    if (position < 0) {
        fail(errno);
        return -1;
    }
    return static_cast<int64_t>(position);
}

int PosixFiles::close(int handle) {
    if (::close(handle) != 0 && errno != EINTR) {
        fail(errno);
        return -1;
    }
    return 0;
}

int PosixFiles::dup(int handle) {
    const int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        fail(errno);
        return -1;
    }
    return fd;
}

int PosixFiles::probe(const char* path) {
    if (path == nullptr || path[0] == '\0') return -1;
    struct stat info {};
    if (stat(path, &info) != 0) {
        // A link to nothing is still something there: never create through it.
        if (lstat(path, &info) == 0) return kAttrArchive;
        return -1;
    }
    int attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttrReadOnly;
    return attributes;
}

int PosixFiles::makeDir(const char* path) {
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

plat::ExtendedError PosixFiles::lastError() { return last_; }

plat::CriticalErrorHandler PosixFiles::setCriticalErrorHandler(plat::CriticalErrorHandler handler) {
    const plat::CriticalErrorHandler previous = critical_;
    critical_ = handler;
    return previous;
}

}  // namespace host
