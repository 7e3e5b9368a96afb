#include "platform/host/terminal_line_input.h"

#include <unistd.h>

#include "platform/host/key_decoder.h"
#include "platform/host/signals.h"
#include "platform/host/terminfo_caps.h"
#include "platform/host/write_all.h"

namespace host {

namespace {

constexpr int kPromptFd = STDERR_FILENO;

// The modes to put back when a signal ends the program while they are changed; set before
// the change, so that a signal can never see them half-made.
termios restoreModes{};
int restoreFd = -1;

void restoreForSignal(SignalReport&) { tcsetattr(restoreFd, TCSANOW, &restoreModes); }

}  // namespace

void TerminalLineKeyboard::start(int fd, bool outputShown) {
    fd_ = fd;
    outputShown_ = outputShown;
    TermControls controls;
    if (terminfoLoad(fd, controls)) {
        terminfoAddKeys(keys_.decoder());
    } else {
        // Without a description: the cursor keys as ANSI terminals send them.
        keys_.decoder().addSequence("\x1b[A", kKeyUp);
        keys_.decoder().addSequence("\x1b[B", kKeyDown);
        keys_.decoder().addSequence("\x1b[C", kKeyRight);
        keys_.decoder().addSequence("\x1b[D", kKeyLeft);
    }
    keys_.start(fd);
}

void TerminalLineKeyboard::takeTerminal() {
    if (taken_ || fd_ < 0) return;
    if (tcgetattr(fd_, &original_) != 0) return;
    // Keys as typed, not echoed by the terminal: the prompt echoes what it takes. Ctrl-C stays
    // the interrupt key, as everywhere in plain mode.
    termios keysMode = original_;
    keysMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    keysMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    keysMode.c_cc[VMIN] = 1;
    keysMode.c_cc[VTIME] = 0;
    {
        const InterruptionsHeld held;
        restoreModes = original_;
        restoreFd = fd_;
    }
    setCleanUp(CleanUpStep::RestoreTerminal, restoreForSignal);
    taken_ = tcsetattr(fd_, TCSADRAIN, &keysMode) == 0;
    if (!taken_) setCleanUp(CleanUpStep::RestoreTerminal, nullptr);
}

void TerminalLineKeyboard::stop() {
    if (!taken_) return;
    tcsetattr(fd_, TCSADRAIN, &original_);
    setCleanUp(CleanUpStep::RestoreTerminal, nullptr);
    taken_ = false;
}

void TerminalLineKeyboard::show(const char* text, size_t length) { writeAll(kPromptFd, text, length); }

bool TerminalLineKeyboard::keyWaiting() {
    stream_.flushLines();
    takeTerminal();
    return keys_.keyWaiting();
}

uint16_t TerminalLineKeyboard::readKey() {
    stream_.flushLines();
    takeTerminal();
    return keys_.readKey();
}

int TerminalLineKeyboard::readLineKeys(plat::TypedKey* keys, int capacity, bool* ended) {
    stream_.flush();
    takeTerminal();
    if (!lineStarted_ && !outputShown_) {
        // The prompt, as standard output has it, on the terminal.
        const std::string& prompt = stream_.currentLine();
        show(prompt.data(), prompt.size());
    }
    lineStarted_ = true;
    *ended = false;
    int count = 0;
    while (count < capacity) {
        const plat::TypedKey key = keys_.readTypedKey();
        const plat::LineKey action = plat::lineKeyOf(key.code);
        if (action == plat::LineKey::End || keys_.inputClosed()) {
            if (outputShown_) {
                // Standard output shows the answer as taken, where the typing stood.
                for (; echoed_ > 0; --echoed_) show("\b \b", 3);
            } else {
                show("\n", 1);
            }
            echoed_ = 0;
            lineStarted_ = false;
            *ended = true;
            break;
        }
        keys[count++] = key;
        if (action == plat::LineKey::Erase) {
            if (echoed_ > 0) {
                show("\b \b", 3);
                --echoed_;
            }
        } else if (action == plat::LineKey::Take && key.length > 0 && (limit_ <= 0 || echoed_ < limit_)) {
            show(key.text, key.length);
            ++echoed_;
        }
    }
    return count;
}

}  // namespace host
