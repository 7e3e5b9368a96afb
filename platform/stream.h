// The ordinary text stream (a PC's teletype output) and the report device.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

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
};

// A text file or device opened for writing; "\n" goes out as CR LF.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(const char* text, size_t length) = 0;
};

class TextOutputServices {
public:
    virtual ~TextOutputServices() = default;
    // Opens a file (created or emptied) or a DOS device name for writing; nullptr when it cannot.
    virtual TextOutput* open(const char* name) = 0;
    virtual void close(TextOutput* output) = 0;
};

}  // namespace plat
