// The sharing state of a file between processes, kept as open-file-description locks on
// reserved bytes far beyond any data.
#pragma once
#include <sys/types.h>

namespace host {

// Every opener holds a read lock on kOpenByte; an opener that denies others also holds one
// on kExclusiveByte, and tests kOpenByte for anyone else first.
inline constexpr off_t kOpenByte = 0x7FFFFFFFFFFFFF00;
inline constexpr off_t kExclusiveByte = 0x7FFFFFFFFFFFFF01;

// True when another open of the file (in any process, this one included) holds a lock on byte.
bool othersHoldLock(int fd, off_t byte);
// Takes a read lock on byte; false only on a real conflict. taken is cleared when no lock
// could be placed for another reason (no lock support).
bool takeReadLock(int fd, off_t byte, bool* taken = nullptr);
// True for a regular file whose permission bits allow no writing: the DOS read-only attribute.
bool readOnlyFile(mode_t mode);

}  // namespace host
