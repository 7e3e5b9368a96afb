#include "platform/host/raw_stream.h"

#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

void writeAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t put = ::write(fd, bytes, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        bytes += put;
        length -= static_cast<size_t>(put);
    }
}

}  // namespace

void RawStream::write(const char* text, size_t length) { writeAll(fd_, text, length); }

void RawStream::windowText(const char* text, size_t length) {
    writeAll(STDERR_FILENO, text, length);
    writeAll(STDERR_FILENO, "\n", 1);
}

}  // namespace host
