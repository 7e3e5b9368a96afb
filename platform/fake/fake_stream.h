// Teletype stream fake: records the text and the window lines, tracks the cursor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace fake {

class FakeVideo;

class FakeStream : public plat::ConsoleStream {
public:
    void write(const char* text, size_t length) override;
    void clearScreen() override;
    uint8_t column() override;
    uint8_t row() override;
    void moveCursor(uint8_t col, uint8_t row) override;
    void windowText(const char* text, size_t length) override;
    void flush() override { ++flushes; }

    // Everything written, as written.
    std::string text;
    std::vector<std::string> windowLines;
    uint32_t clears = 0;
    uint32_t flushes = 0;

    // With a video, characters land in its cells (attribute 07h) and its cursor is the stream's.
    FakeVideo* video = nullptr;

private:
    void place(uint8_t col, uint8_t row);
    void scrollUp();
    uint8_t col_ = 0;
    uint8_t row_ = 0;
};

}  // namespace fake
