// An operator's log file: lines appended as they are, and a word on standard error.
#pragma once
#include <cstddef>

namespace plat {

class LogFileServices {
public:
    virtual ~LogFileServices() = default;
    // Appends the bytes to the end of the file at path (created when missing, never emptied);
    // no line-end translation. false when the file cannot be opened or the bytes not all written.
    virtual bool append(const char* path, const char* bytes, size_t length) = 0;
    // One line for the operator on standard error, shown where it does not disturb the screen.
    virtual void warn(const char* text) = 0;
    // The same for a line that stands as it is, without warn's program name in front.
    virtual void notice(const char* line) = 0;
};

}  // namespace plat
