// The keyboard and the idle call of full-screen mode: keys decoded from the terminal's input.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/host/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace host {

class TerminalKeyboard : public plat::KeyboardBios {
public:
    // fd: the terminal's input, already in raw mode; the decoder knows the terminal's key strings.
    void start(int fd);
    KeyDecoder& decoder() { return decoder_; }

    bool keyWaiting() override;
    uint16_t readKey() override;
    plat::TypedKey readTypedKey() override;
    uint8_t& flagsByte() override;
    bool lineInput() override { return false; }
    int readLineKeys(plat::TypedKey*, int, bool* ended) override {
        *ended = true;
        return 0;
    }

    // Waits up to timeoutMs (-1: no limit) for input and decodes what came.
    void poll(int timeoutMs);
    bool inputClosed() const { return closed_; }

private:
    void readAvailable();
    void takeDecoded();

    KeyDecoder decoder_;
    std::deque<plat::TypedKey> keys_;
    int fd_ = -1;
    bool closed_ = false;
    bool consoleLeds_ = false;
    int64_t lastByteMs_ = 0;
    uint8_t flags_ = 0;
};

class TerminalMultitasker : public plat::Multitasker {
public:
    explicit TerminalMultitasker(TerminalKeyboard& keyboard) : keyboard_(keyboard) {}
    void yield() override;

private:
    TerminalKeyboard& keyboard_;
};

}  // namespace host
