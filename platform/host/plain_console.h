// Plain mode (pipes, files, CI): standard output receives the ordinary stream's lines as the
// operator would see them, and key waits read standard input.
#pragma once
#include <string>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/stream.h"

namespace host {

class PlainStream : public plat::ConsoleStream {
public:
    ~PlainStream() override;
    void write(const char* text, size_t length) override;
    void clearScreen() override;
    uint8_t column() override;
    uint8_t row() override;
    void moveCursor(uint8_t col, uint8_t row) override;
    void windowText(const char* text, size_t length) override;
    void flush() override;
    // Holds the count: only its last value before the line goes on is ever seen, so it is put
    // into the line when the stream is next called (or the count is released), not every time.
    void showCount(plat::CountText& count) override;
    void releaseCount(plat::CountText& count) override;
    // Writes the complete lines only: a line still being drawn (an in-place count) is kept
    // back, so it shows once with its final value even when a key wait comes in between.
    void flushLines();
    // The line being drawn, as it stands (a prompt waiting for its answer).
    const std::string& currentLine() {
        settle();
        return line_;
    }

private:
    // Every call starts with this: a held count is drawn before anything that comes after it.
    void settle() {
        if (count_ != nullptr) drawCount();
    }
    void drawCount();
    void finishLine();
    void putByte(char byte);
    void drain(bool all);

    std::string line_;  // the current line as it stands on the screen
    size_t column_ = 0;
    uint8_t row_ = 0;
    size_t shown_ = 0;                  // bytes of line_ already sent (before a wait for input)
    std::string pending_;               // whole lines not yet written
    plat::CountText* count_ = nullptr;  // the count held, not yet in line_
};

class PlainKeyboard : public plat::KeyboardBios {
public:
    explicit PlainKeyboard(PlainStream& stream) : stream_(stream) {}
    bool keyWaiting() override;
    uint16_t readKey() override;
    uint8_t& flagsByte() override { return flags_; }
    bool lineInput() override { return true; }
    int readLineKeys(plat::TypedKey* keys, int capacity, bool* ended) override;
    bool keysEnded() override;

    // A moment has passed: a key without input may be reported as waiting again.
    void idle();
    bool atEnd() const { return endOfInput_ && next_ == input_.size(); }
    // Input has been read that no prompt has taken yet.
    bool holdsInput() const { return next_ < input_.size(); }

private:
    bool fill(bool wait);
    int nextByte();
    bool escapeNext();
    // The character that starts at the next byte (UTF-8, or one byte that is not).
    plat::TypedKey nextCharacter(uint8_t first);

    PlainStream& stream_;
    std::string input_;
    size_t next_ = 0;
    bool endOfInput_ = false;
    bool noInputKeyReady_ = true;
    uint8_t flags_ = 0;
};

class PlainMultitasker : public plat::Multitasker {
public:
    explicit PlainMultitasker(PlainKeyboard& keyboard) : keyboard_(keyboard) {}
    void yield() override;

private:
    PlainKeyboard& keyboard_;
};

// Maps one byte of standard input to a PC key code.
uint16_t keyForByte(uint8_t byte);

}  // namespace host
