// Plain mode with the keyboard on a terminal (standard output redirected): keys are read as
// typed, so "press any key" waits for one and ESC cancels a countdown; a prompt is shown on the
// terminal (standard error) with what is typed at it, while standard output keeps the exact
// transcript.
#pragma once
#include <termios.h>

#include "platform/host/plain_console.h"
#include "platform/host/terminal_keyboard.h"
#include "platform/keyboard.h"

namespace host {

class TerminalLineKeyboard : public plat::KeyboardBios {
public:
    explicit TerminalLineKeyboard(PlainStream& stream) : stream_(stream) {}
    // fd: the terminal. Its modes are changed only when the first key is waited for.
    // outputShown: standard output is that terminal too, so the prompt is on it already and
    // the answer is shown there once taken.
    void start(int fd, bool outputShown);
    // Puts the terminal's modes back.
    void stop();
    TerminalKeyboard& keys() { return keys_; }

    bool keyWaiting() override;
    uint16_t readKey() override;
    uint8_t& flagsByte() override { return keys_.flagsByte(); }
    bool lineInput() override { return true; }
    // Shows the typing on the terminal as the prompt will take it (printable characters up to
    // the line's limit, Backspace and Left arrow taking one back).
    int readLineKeys(plat::TypedKey* keys, int capacity, bool* ended) override;
    void lineLimit(int maxChars) override { limit_ = maxChars; }

private:
    void takeTerminal();
    void show(const char* text, size_t length);

    PlainStream& stream_;
    TerminalKeyboard keys_;
    int fd_ = -1;
    bool taken_ = false;
    bool outputShown_ = false;
    termios original_{};
    int echoed_ = 0;            // characters shown on the terminal for the line being typed
    int limit_ = 0;             // characters the line takes; 0: no limit
    bool lineStarted_ = false;  // the prompt is shown and the line's keys are being read
};

}  // namespace host
