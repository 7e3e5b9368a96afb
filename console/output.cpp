#include "console/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr size_t kFormatRoom = 1024;
constexpr int kMaxLineKeys = 512;
constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kScanBackspace = plat::kScanBackspace;
constexpr uint8_t kScanLeft = plat::kScanLeft;

enum class LineKey { Take, Erase, End, Ignore };

LineKey classify(uint16_t key) {
    const auto character = static_cast<uint8_t>(key & 0xFF);
    const auto scan = static_cast<uint8_t>(key >> 8);
    if (character == kCharEnter) return LineKey::End;
    if (character == kCharBackspace || (character == 0 && scan == kScanBackspace)) return LineKey::Erase;
    if (character == 0) return scan == kScanLeft ? LineKey::Erase : LineKey::Ignore;
    return LineKey::Take;
}

}  // namespace

void conWrite(const char* text) { plat::stream().write(text, std::strlen(text)); }

void conPrintf(const char* format, ...) {
    char buffer[kFormatRoom];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        plat::stream().write(buffer, static_cast<size_t>(length));
        return;
    }
    // A long path in a message: format again into room of its size, never cut the text.
    char* large = new char[static_cast<size_t>(length) + 1];
    va_start(arguments, format);
    std::vsnprintf(large, static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);
    plat::stream().write(large, static_cast<size_t>(length));
    delete[] large;
}

int conWhereX() { return plat::stream().column() + 1; }
int conWhereY() { return plat::stream().row() + 1; }

void conGotoXY(int col, int row) {
    plat::stream().moveCursor(static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1));
}

void conClearScreen() { plat::stream().clearScreen(); }

void conFlush() { plat::stream().flush(); }

int conReadLine(char* buffer, int maxChars) {
    int length = 0;
    buffer[0] = '\0';
    auto& keyboard = plat::keyboard();
    if (keyboard.lineInput()) {
        // The whole line was typed before we saw it: apply the editing keys, then echo what
        // was taken, as a terminal would show it.
        uint16_t keys[kMaxLineKeys];
        bool ended = false;
        while (!ended) {
            const int count = keyboard.readLineKeys(keys, kMaxLineKeys, &ended);
            for (int i = 0; i < count; ++i) {
                switch (classify(keys[i])) {
                    case LineKey::Take:
                        if (length < maxChars) buffer[length++] = static_cast<char>(keys[i] & 0xFF);
                        break;
                    case LineKey::Erase:
                        if (length > 0) --length;
                        break;
                    case LineKey::End:
                    case LineKey::Ignore:
                        break;
                }
            }
        }
        buffer[length] = '\0';
        plat::stream().write(buffer, static_cast<size_t>(length));
        return length;
    }
    for (;;) {
        plat::stream().flush();
        const uint16_t key = keyboard.readKey();
        switch (classify(key)) {
            case LineKey::End:
                buffer[length] = '\0';
                return length;
            case LineKey::Take:
                if (length < maxChars) {
                    buffer[length] = static_cast<char>(key & 0xFF);
                    plat::stream().write(buffer + length, 1);
                    ++length;
                }
                break;
            case LineKey::Erase:
                if (length > 0) {
                    --length;
                    plat::stream().write("\b \b", 3);
                }
                break;
            case LineKey::Ignore:
                break;
        }
    }
}
