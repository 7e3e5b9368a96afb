/*
 * Asks about and places one-byte locks that belong to an open file, not to a process, and treats
 * missing lock support as no conflict.
 */
#include "platform/host/sharing_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace host {

bool othersHoldLock(int fd, off_t byte) {
    struct flock probe {};
    // A write-lock probe clashes with read locks too; those held through fd's own open file
    // description do not count.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) < 0) return false;  // no lock support: nothing to enforce
    return probe.l_type != F_UNLCK;
}

bool takeReadLock(int fd, off_t byte, bool* taken) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (taken != nullptr) *taken = false;
    return errno != EAGAIN && errno != EACCES;  // only a real conflict refuses the open
}

bool readOnlyFile(mode_t mode) { return S_ISREG(mode) && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace host
