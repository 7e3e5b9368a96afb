#include "platform/host/terminal_keyboard.h"

#include <errno.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/terminal_session.h"

namespace host {

namespace {
// A lone ESC is the Esc key when nothing follows it within this time.
constexpr int kEscapeTimeoutMs = 100;
constexpr int kIdleMs = 5;

void sleepMs(int ms) {
    timespec ts{0, ms * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}
}  // namespace

void TerminalKeyboard::start(int fd) {
    fd_ = fd;
    // The lock keys' states are known only on a Linux virtual console; elsewhere they read as off.
    char leds = 0;
    consoleLeds_ = ioctl(fd_, KDGKBLED, &leds) == 0;
}

void TerminalKeyboard::takeDecoded() {
    plat::TypedKey key;
    while (decoder_.takeKey(key)) {
        // The BIOS flips the Insert state when the key is struck, not when it is read.
        if (key.code == kKeyInsert) flags_ ^= plat::kFlagInsert;
        keys_.push_back(key);
    }
}

void TerminalKeyboard::readAvailable() {
    uint8_t buffer[256];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        if (!(p.revents & POLLIN)) {
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) closed_ = true;
            break;
        }
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            closed_ = true;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) decoder_.feed(buffer[i]);
        lastByteMs_ = session::nowMs();
        if (static_cast<size_t>(n) < sizeof buffer) break;
    }
    if (decoder_.pending() && session::nowMs() - lastByteMs_ >= kEscapeTimeoutMs) decoder_.expire();
    takeDecoded();
}

void TerminalKeyboard::poll(int timeoutMs) {
    if (closed_) {
        if (timeoutMs != 0) sleepMs(kIdleMs);
        return;
    }
    if (decoder_.pending()) {
        const int64_t left = kEscapeTimeoutMs - (session::nowMs() - lastByteMs_);
        const int wait = left > 0 ? static_cast<int>(left) : 0;
        if (timeoutMs < 0 || wait < timeoutMs) timeoutMs = wait;
    }
    if (timeoutMs != 0) {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, timeoutMs);  // interrupted by a resize: the caller presents and asks again
    }
    readAvailable();
}

bool TerminalKeyboard::keyWaiting() {
    session::present();
    if (keys_.empty()) poll(0);
    return !keys_.empty();
}

uint16_t TerminalKeyboard::readKey() { return readTypedKey().code; }

plat::TypedKey TerminalKeyboard::readTypedKey() {
    session::present();
    while (keys_.empty()) {
        // With the terminal gone no key can come: Enter ends the wait, so the run can finish.
        if (closed_) return plat::typedKeyOf(kKeyEnter);
        poll(-1);
        session::present();
    }
    const plat::TypedKey key = keys_.front();
    keys_.pop_front();
    return key;
}

uint8_t& TerminalKeyboard::flagsByte() {
    char leds = 0;
    if (consoleLeds_ && ioctl(fd_, KDGKBLED, &leds) == 0) {
        flags_ = static_cast<uint8_t>(flags_ & ~(plat::kFlagCapsLock | plat::kFlagNumLock));
        if (leds & K_CAPSLOCK) flags_ |= plat::kFlagCapsLock;
        if (leds & K_NUMLOCK) flags_ |= plat::kFlagNumLock;
    }
    return flags_;
}

void TerminalMultitasker::yield() {
    session::presentIfDue();
    keyboard_.poll(kIdleMs);
}

}  // namespace host
