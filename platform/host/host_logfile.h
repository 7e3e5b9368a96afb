// The conversion log on POSIX: each append opens, writes and closes the file again, so the log
// holds no descriptor while the conversion runs (file handle numbers stay as they would be, and
// the export tool inherits nothing).
#pragma once
#include "platform/logfile.h"

namespace host {

class HostLogFile : public plat::LogFileServices {
public:
    bool append(const char* path, const char* bytes, size_t length) override;
    // Written at once, unless the full-screen terminal owns the tty that standard error goes
    // to; then it is written when the program ends, after the terminal has been given back.
    void warn(const char* text) override;
    // Held and written the same way.
    void notice(const char* line) override;
};

}  // namespace host
