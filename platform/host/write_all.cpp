#include "platform/host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

// A full non-blocking descriptor is looked at again this often, as a blocking write would wait.
constexpr int kFullWaitMs = 100;

}  // namespace

bool writeAll(int fd, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t put = ::write(fd, bytes, length);
        if (put > 0) {
            bytes += put;
            length -= static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else if (put < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, kFullWaitMs);
        } else {
            if (put == 0) errno = ENOSPC;
            return false;
        }
    }
    return true;
}

}  // namespace host
