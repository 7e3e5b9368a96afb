#include "platform/host/error_tail.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/signals.h"
#include "platform/host/write_all.h"

namespace host {

namespace {

// A line longer than this is kept by its start: it names the reason well before.
constexpr size_t kLineRoom = 512;
constexpr size_t kChunk = 4096;
// After the child's end, what it left in the pipe; something it left running may go on writing.
constexpr int kDrainChunks = 256;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1])) --end;
    size_t start = 0;
    while (start < end && isBlank(line[start])) ++start;
    return line.substr(start, end - start);
}

// Written while the child holds the terminal: with TOSTOP set a background write would stop
// this program. When our standard error is gone, the line is still kept.
void passOn(const char* bytes, size_t length) {
    const TerminalStopsHeld held;
    writeAll(STDERR_FILENO, bytes, length);
}

}  // namespace

ErrorTail::~ErrorTail() {
    closeChildEnd();
    closeReadEnd();
}

bool ErrorTail::open() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) {
        fds_[0] = fds_[1] = -1;
        return false;
    }
    // Reads never block: the child's end may stay open in something the child left running.
    ::fcntl(fds_[0], F_SETFL, ::fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
    return true;
}

void ErrorTail::closeChildEnd() {
    if (fds_[1] < 0) return;
    ::close(fds_[1]);
    fds_[1] = -1;
}

void ErrorTail::closeReadEnd() {
    if (fds_[0] < 0) return;
    ::close(fds_[0]);
    fds_[0] = -1;
}

void ErrorTail::take(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            endLine();
        } else if (line_.size() < kLineRoom) {
            line_ += bytes[i];
        }
    }
}

void ErrorTail::endLine() {
    std::string line = trimmed(line_);
    if (!line.empty()) last_ = std::move(line);
    line_.clear();
}

// False when nothing more is there now; the pipe is closed at its end.
bool ErrorTail::readSome() {
    char chunk[kChunk];
    const ssize_t n = ::read(fds_[0], chunk, sizeof chunk);
    if (n > 0) {
        passOn(chunk, static_cast<size_t>(n));
        take(chunk, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) return true;
    if (n == 0 || errno != EAGAIN) closeReadEnd();
    return false;
}

void ErrorTail::pump(int timeoutMs) {
    if (!reading()) return;
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    while (reading() && readSome()) {}
}

void ErrorTail::drain() {
    for (int i = 0; i < kDrainChunks && reading() && readSome(); ++i) {}
    closeReadEnd();
}

std::string ErrorTail::lastLine() const {
    const std::string open = trimmed(line_);
    return open.empty() ? last_ : open;
}

}  // namespace host
