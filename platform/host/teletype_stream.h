// The ordinary text stream in full-screen mode: a PC's teletype output onto the emulated screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

namespace host {

class EmulatedVideo;
class LineView;

class TeletypeStream : public plat::ConsoleStream {
public:
    // written runs after every write (the screen may be presented if due); present shows it now.
    TeletypeStream(EmulatedVideo& video, void (*written)(), void (*present)())
        : video_(video), written_(written), present_(present) {}
    void write(const char* text, size_t length) override;
    void clearScreen() override;
    uint8_t column() override;
    uint8_t row() override;
    void moveCursor(uint8_t col, uint8_t row) override;
    // The window's text is on the screen already; a terminal too small for the screen gets it
    // as lines.
    void windowText(const char* text, size_t length) override;
    void flush() override;
    // Drawn for every record: the digits straight into the cells (see the .cpp).
    void showCount(plat::CountText& count) override;
    // Also hands everything written to lines (shown while the terminal is too small).
    void setLineView(LineView* lines) { lines_ = lines; }

private:
    void scrollUp();

    EmulatedVideo& video_;
    void (*written_)();
    void (*present_)();
    LineView* lines_ = nullptr;
};

}  // namespace host
