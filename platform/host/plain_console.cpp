#include "platform/host/plain_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/host/cp437.h"
#include "platform/host/write_all.h"
#include "platform/platform.h"

namespace host {

namespace {

constexpr uint8_t kMaxRow = plat::kScreenRows - 1;
constexpr int kIdleMilliseconds = 5;
constexpr uint16_t kKeyLeft = plat::keyOf(plat::kScanLeft, 0);
constexpr uint16_t kKeyNone = 0x0000;

}  // namespace

uint16_t keyForByte(uint8_t byte) {
    switch (byte) {
    case '\r':
    case '\n': return plat::kKeyEnter;
    case plat::kCharBackspace:
    case plat::kCharDelete: return plat::kKeyBackspace;
    case plat::kCharEscape: return plat::kKeyEscape;
    default: return byte;
    }
}

PlainStream::~PlainStream() { flush(); }

void PlainStream::finishLine() {
    pending_.append(line_, shown_, std::string::npos);
    pending_ += '\n';
    line_.clear();
    column_ = 0;
    shown_ = 0;
    if (row_ < kMaxRow) ++row_;
    // A complete line goes out at once, so that what a run has said is there even when it is
    // ended from outside; only the line still being drawn in place is held.
    drain(false);
}

void PlainStream::putByte(char byte) {
    if (column_ < line_.size()) {
        line_[column_] = byte;
    } else {
        line_.append(column_ - line_.size(), ' ');
        line_ += byte;
    }
    ++column_;
}

void PlainStream::write(const char* text, size_t length) {
    settle();
    // Text over what the line holds already (a count redrawn in place): straight into the line
    // up to its first control character, as putByte would place it; the rest goes byte by byte.
    size_t i = 0;
    if (column_ + length <= line_.size()) {
        char* at = line_.data() + column_;
        for (; i < length; ++i) {
            const char c = text[i];
            if (static_cast<uint8_t>(c) <= '\r' && (c == '\n' || c == '\r' || c == '\b' || c == '\a')) break;
            at[i] = c;
        }
        column_ += i;
    }
    for (; i < length; ++i) {
        switch (text[i]) {
        case '\n': finishLine(); break;
        case '\r': column_ = 0; break;
        case '\b':
            if (column_ > 0) --column_;
            break;
        case '\a': break;
        default: putByte(text[i]);
        }
    }
}

void PlainStream::clearScreen() {
    settle();
    if (!line_.empty()) finishLine();
    column_ = 0;
    row_ = 0;
}

uint8_t PlainStream::column() {
    settle();
    return static_cast<uint8_t>(column_ > 255 ? 255 : column_);
}

uint8_t PlainStream::row() {
    settle();
    return row_;
}

void PlainStream::moveCursor(uint8_t col, uint8_t row) {
    settle();
    column_ = col;
    row_ = row;
}

void PlainStream::windowText(const char* text, size_t length) {
    flushLines();  // the held count first
    std::string lineText(text, length);
    lineText += '\n';
    writeAll(STDERR_FILENO, lineText.data(), lineText.size());
}

void PlainStream::showCount(plat::CountText& count) {
    settle();
    count_ = &count;
    count.held = true;
}

void PlainStream::releaseCount(plat::CountText& count) {
    if (count_ == &count) drawCount();
}

void PlainStream::drawCount() {
    plat::CountText& count = *count_;
    count_ = nullptr;
    count.held = false;
    moveCursor(count.column, row_);
    write(count.digits, count.length);
}

void PlainStream::drain(bool all) {
    settle();
    if (all && shown_ < line_.size()) {
        pending_.append(line_, shown_, std::string::npos);
        shown_ = line_.size();
    }
    writeAll(STDOUT_FILENO, pending_.data(), pending_.size());  // a closed pipe: nothing more is shown
    pending_.clear();
}

void PlainStream::flush() { drain(true); }

void PlainStream::flushLines() { drain(false); }

bool PlainKeyboard::fill(bool wait) {
    if (endOfInput_) return false;
    if (!wait) {
        pollfd poller{STDIN_FILENO, POLLIN, 0};
        if (poll(&poller, 1, 0) <= 0) return false;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got > 0) {
            if (next_ == input_.size()) {
                input_.clear();
                next_ = 0;
            }
            input_.append(chunk, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        endOfInput_ = true;
        return false;
    }
}

int PlainKeyboard::nextByte() {
    if (next_ == input_.size() && !fill(true)) return -1;
    return static_cast<uint8_t>(input_[next_++]);
}

// Input that is not a terminal was written before the program asked for it, so a key wait must
// not take what belongs to a later prompt: "press any key" takes nothing and goes on (a key
// without input is waiting once per idle moment), and a countdown takes an ESC byte only when
// it is the next byte; any other byte stays for the prompt.
bool PlainKeyboard::escapeNext() {
    if (next_ == input_.size() && !fill(false)) return false;
    return next_ < input_.size() && static_cast<uint8_t>(input_[next_]) == plat::kCharEscape;
}

// Input held for a later prompt keeps the countdown from looking for more, so whether its
// writer is gone is learnt here: one chunk per call, so a source without end cannot hold it.
bool PlainKeyboard::keysEnded() {
    if (!endOfInput_) fill(false);
    return endOfInput_ && !(next_ < input_.size() && static_cast<uint8_t>(input_[next_]) == plat::kCharEscape);
}

bool PlainKeyboard::keyWaiting() {
    stream_.flushLines();
    return noInputKeyReady_ || escapeNext();
}

uint16_t PlainKeyboard::readKey() {
    stream_.flushLines();
    if (noInputKeyReady_) {
        noInputKeyReady_ = false;
        return kKeyNone;
    }
    if (escapeNext()) {
        ++next_;
        return plat::kKeyEscape;
    }
    return kKeyNone;
}

plat::TypedKey PlainKeyboard::nextCharacter(uint8_t first) {
    plat::TypedKey key = plat::typedKeyOf(keyForByte(first));
    const size_t length = utf8LengthOf(first);
    if (length == 0) return key;  // ASCII, or a byte that is not UTF-8: it stands for itself
    // The first byte is taken already; the rest of the character follows from next_ on.
    while (input_.size() - next_ < length - 1 && fill(true)) {}
    char bytes[4] = {static_cast<char>(first)};
    const size_t have = input_.size() - next_ < length - 1 ? input_.size() - next_ : length - 1;
    for (size_t i = 0; i < have; ++i) bytes[i + 1] = input_[next_ + i];
    char32_t c = 0;
    if (utf8CharacterAt(bytes, have + 1, &c) != length) return key;
    const int cell = cp437FromUnicode(c);
    key.code = static_cast<uint16_t>(cell >= 0 ? cell : kNoCellStandIn);
    for (size_t i = 0; i < length; ++i) key.text[i] = bytes[i];
    key.length = static_cast<uint8_t>(length);
    next_ += length - 1;
    return key;
}

int PlainKeyboard::readLineKeys(plat::TypedKey* keys, int capacity, bool* ended) {
    stream_.flush();
    *ended = false;
    int count = 0;
    while (count < capacity) {
        const int byte = nextByte();
        if (byte < 0 || byte == '\n') {
            *ended = true;
            break;
        }
        if (byte == '\r') {
            if (next_ < input_.size() && input_[next_] == '\n') ++next_;
            *ended = true;
            break;
        }
        plat::TypedKey key = nextCharacter(static_cast<uint8_t>(byte));
        if (byte == plat::kCharEscape && next_ < input_.size() && input_[next_] == '[') {
            // A cursor key typed into a pipe: Left arrow edits, the others are ignored.
            ++next_;
            int final = 0;
            while (next_ < input_.size()) {
                final = static_cast<uint8_t>(input_[next_++]);
                if (final >= 0x40 && final <= 0x7E) break;
            }
            key = plat::typedKeyOf(final == 'D' ? kKeyLeft : kKeyNone);
        }
        keys[count++] = key;
    }
    // A line that filled the room exactly may have its end next: take it now, so the next call
    // does not read the following line.
    if (!*ended && next_ < input_.size() && (input_[next_] == '\n' || input_[next_] == '\r')) {
        if (input_[next_] == '\r' && next_ + 1 < input_.size() && input_[next_ + 1] == '\n') ++next_;
        ++next_;
        *ended = true;
    }
    return count;
}

void PlainKeyboard::idle() { noInputKeyReady_ = true; }

void PlainMultitasker::yield() {
    if (keyboard_.atEnd() || keyboard_.holdsInput()) {
        // Closed input, or input kept for a later prompt, would wake poll at once: give the
        // moment up anyway.
        timespec moment{0, kIdleMilliseconds * 1000000L};
        nanosleep(&moment, nullptr);
    } else {
        pollfd poller{STDIN_FILENO, POLLIN, 0};
        poll(&poller, 1, kIdleMilliseconds);
    }
    keyboard_.idle();
}

}  // namespace host
