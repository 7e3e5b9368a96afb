// The ordinary text stream (a PC's teletype output) and the report device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
