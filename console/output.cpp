/*
 * Passes the program's ordinary output to the platform stream and reads edited lines from the
 * keyboard. conReadLine collects keys in a TypedLine, which writes straight into the caller's
 * buffer and keeps it zero-terminated after every change. Line input is echoed once as a whole,
 * single keys as they are taken.
 */
#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr size_t kFormatRoom = 1024;
constexpr int kMaxLineKeys = 512;
constexpr int kMaxLineChars = 255;

// The characters taken so far, as host text, with where each one starts.
class TypedLine {
public:
    // The cap of 255 matches the size of starts_, whatever maxChars asks for. room must be at
    // least 1 for the terminator.
    TypedLine(char* buffer, size_t room, int maxChars)
        : buffer_(buffer), room_(room), maxChars_(maxChars < kMaxLineChars ? maxChars : kMaxLineChars) {
        buffer_[0] = '\0';
    }
    // False when the character is not taken (the line is full).
    bool take(const plat::TypedKey& key) {
        // Using >= keeps a byte for the terminator: with room 5, a 4-byte character fits, but then
        // not one byte more.
        if (count_ >= maxChars_ || key.length == 0 || bytes_ + key.length >= room_) return false;
        starts_[count_++] = bytes_;
        std::memcpy(buffer_ + bytes_, key.text, key.length);
        bytes_ += key.length;
        buffer_[bytes_] = '\0';
        return true;
    }
    bool erase() {
        if (count_ == 0) return false;
        // Going back to the recorded start removes a whole character: after a 1-byte and a 2-byte
        // one, bytes_ drops from 3 to 1.
        bytes_ = starts_[--count_];
        buffer_[bytes_] = '\0';
        return true;
    }
    int count() const { return count_; }
    size_t bytes() const { return bytes_; }

private:
    char* buffer_;
    size_t room_;
    int maxChars_;
    int count_ = 0;
    size_t bytes_ = 0;
    size_t starts_[kMaxLineChars] = {};
};

}  // namespace

void conWrite(const char* text, size_t length) { plat::stream().write(text, length); }

void conPrintf(const char* format, ...) {
    char buffer[kFormatRoom];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the full length without the terminator, so 1023 still fits and 1024 does
    // not.
    if (static_cast<size_t>(length) < sizeof buffer) {
        plat::stream().write(buffer, static_cast<size_t>(length));
        return;
    }
    // A long path in a message: format again into room of its size, never cut the text.
    char* large = new char[static_cast<size_t>(length) + 1];
    // The first vsnprintf used up the argument list, so it must be started anew.
    va_start(arguments, format);
    std::vsnprintf(large, static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);
    plat::stream().write(large, static_cast<size_t>(length));
    delete[] large;
}

int conWhereX() { return plat::stream().column() + 1; }
int conWhereY() { return plat::stream().row() + 1; }

// Takes 1-based positions, the reverse of conWhereX and conWhereY; a 0 would wrap to 255.
void conGotoXY(int col, int row) {
    plat::stream().moveCursor(static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1));
}

void conClearScreen() { plat::stream().clearScreen(); }

void conFlush() { plat::stream().flush(); }

int conReadLine(char* buffer, size_t room, int maxChars) {
    TypedLine line(buffer, room, maxChars);
    auto& keyboard = plat::keyboard();
    if (keyboard.lineInput()) {
        // The whole line was typed before we saw it: apply the editing keys, then echo what
        // was taken, as a terminal would show it.
        plat::TypedKey keys[kMaxLineKeys];
        bool ended = false;
        keyboard.lineLimit(maxChars);
        while (!ended) {
            // A line may come in several batches; ended, not the End key below, stops the loop.
            const int count = keyboard.readLineKeys(keys, kMaxLineKeys, &ended);
            for (int i = 0; i < count; ++i) {
                switch (plat::lineKeyOf(keys[i].code)) {
                case plat::LineKey::Take: line.take(keys[i]); break;
                case plat::LineKey::Erase: line.erase(); break;
                case plat::LineKey::End:
                case plat::LineKey::Ignore: break;
                }
            }
        }
        plat::stream().write(buffer, line.bytes());
        return line.count();
    }
    for (;;) {
        // Shows the prompt and the last echo before the read waits.
        plat::stream().flush();
        const plat::TypedKey key = keyboard.readTypedKey();
        switch (plat::lineKeyOf(key.code)) {
        case plat::LineKey::End: return line.count();
        case plat::LineKey::Take:
            // A refused character is not echoed, so screen and buffer agree.
            if (line.take(key)) plat::stream().write(key.text, key.length);
            break;
        case plat::LineKey::Erase:
            if (line.erase()) plat::stream().write("\b \b", 3);
            break;
        case plat::LineKey::Ignore: break;
        }
    }
}
