// The ordinary text stream (a PC's teletype output) and the report device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// A running count drawn in place: its digits at column of the cursor's row, redrawn for every
// record.
struct CountText {
    char digits[10] = {'0'};  // room for every uint32_t
    uint8_t length = 1;
    uint8_t column = 0;
    // Set by a stream that keeps the count and draws it only when it is next called: while set,
    // a new value of the digits needs no call of the stream.
    bool held = false;
};

class ConsoleStream {
public:
    virtual ~ConsoleStream() = default;
    // Teletype output at the cursor: \n next line, \r column 0, \b one column back.
    virtual void write(const char* text, size_t length) = 0;
    // Clears the screen and homes the cursor.
    virtual void clearScreen() = 0;
    virtual uint8_t column() = 0;
    virtual uint8_t row() = 0;
    virtual void moveCursor(uint8_t col, uint8_t row) = 0;
    // A line of a screen-only window's text, for a script to see (standard error in plain mode).
    virtual void windowText(const char* text, size_t length) = 0;
    // Makes everything written so far visible (screen presented, output flushed).
    virtual void flush() = 0;
    // The count's digits at its column of the cursor's row, the cursor behind them, as
    // moveCursor and write draw them. A stream may hold the count instead (count.held) and
    // draw it, as it stands then, before whatever it is asked next.
    virtual void showCount(CountText& count) {
        moveCursor(count.column, row());
        write(count.digits, count.length);
    }
    // The count is going away: a stream that holds it draws it now.
    virtual void releaseCount(CountText&) {}
};

// A text file or device opened for writing; "\n" goes out as CR LF.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(const char* text, size_t length) = 0;
};

// Why a destination could not be opened, or why what was written did not arrive.
struct OutputTrouble {
    bool convertedFile = false;  // a file this run converted: refused before it was touched
    std::string reason;          // the host's words ("No space left on device")
};

class TextOutputServices {
public:
    virtual ~TextOutputServices() = default;
    // Opens a file (created or emptied) or a DOS device name for writing; nullptr when it
    // cannot, with trouble saying why.
    virtual TextOutput* open(const char* name, OutputTrouble& trouble) = 0;
    // Puts what was written on stable storage (a file) or hands it on (a device), and closes;
    // false when some of it did not arrive, with trouble saying why.
    virtual bool close(TextOutput* output, OutputTrouble& trouble) = 0;
};

}  // namespace plat
