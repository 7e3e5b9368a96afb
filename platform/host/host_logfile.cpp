#include "platform/host/host_logfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host/terminal.h"
#include "platform/host/write_all.h"

namespace host {

namespace {

constexpr mode_t kLogFileMode = 0644;

std::string& deferredWarnings() {
    static std::string text;
    return text;
}

void writeDeferred() {
    const std::string& text = deferredWarnings();
    writeAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

bool HostLogFile::append(const char* path, const char* bytes, size_t length) {
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, kLogFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes, length);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

// The program's own name in front, as on every other line it writes there (zantex or
// zantex-inspect, both of which read the drive map).
void HostLogFile::warn(const char* text) { notice((std::string(program_invocation_short_name) + ": " + text).c_str()); }

void HostLogFile::notice(const char* text) {
    const std::string line = std::string(text) + "\n";
    if (terminalActive() && isatty(STDERR_FILENO)) {
        if (deferredWarnings().empty()) std::atexit(writeDeferred);
        deferredWarnings() += line;
        return;
    }
    writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace host
