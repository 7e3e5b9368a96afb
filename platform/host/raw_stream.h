// Output of a command-line tool: bytes to a file descriptor as they come, no teletype rules.
#pragma once
#include "platform/stream.h"

namespace host {

class RawStream : public plat::ConsoleStream {
public:
    explicit RawStream(int fd) : fd_(fd) {}
    void write(const char* text, size_t length) override;
    void clearScreen() override {}
    uint8_t column() override { return 0; }
    uint8_t row() override { return 0; }
    void moveCursor(uint8_t, uint8_t) override {}
    // Window lines go to standard error.
    void windowText(const char* text, size_t length) override;
    void flush() override {}

private:
    int fd_;
};

}  // namespace host
