/*
 * Writes text unchanged to the stream's own descriptor, and window lines to standard error, each
 * with a newline.
 */
#include "platform/host/raw_stream.h"

#include <unistd.h>

#include "platform/host/write_all.h"

namespace host {

void RawStream::write(const char* text, size_t length) { writeAll(fd_, text, length); }

void RawStream::windowText(const char* text, size_t length) {
    writeAll(STDERR_FILENO, text, length);
    writeAll(STDERR_FILENO, "\n", 1);
}

}  // namespace host
