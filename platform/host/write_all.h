// Writing every byte to a descriptor: the one loop for standard output and error, the terminal,
// the report and the log file.
#pragma once
#include <cstddef>

namespace host {

// Writes all length bytes, retrying a write that a signal broke off and waiting while a
// non-blocking descriptor is full; false when the descriptor takes no more (a closed pipe, a
// full disk, a gone terminal), with errno telling why (ENOSPC when it took nothing without an
// error). Async-signal-safe.
bool writeAll(int fd, const void* data, size_t length);

}  // namespace host
