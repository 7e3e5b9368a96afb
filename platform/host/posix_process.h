// Child processes through /bin/sh, the environment, exit hooks and the break keys.
#pragma once
#include <string>

#include "platform/process.h"

namespace host {

// True when an executable file (not a folder) of that name stands in one of PATH's folders (an
// empty entry is the current folder, as the shell reads it).
bool onSearchPath(const char* name);
// Where onSearchPath finds it, "" when it does not.
std::string onSearchPathAt(const char* name);

class PosixProcess : public plat::Process {
public:
    int run(const char* commandLine) override;
    std::string lastErrorLine() override { return lastErrorLine_; }
    // On the caller's PATH, then in this program's own folder: where the command line's UTIEXPRT
    // is looked for.
    bool findsCommand(const char* name) override;
    int setEnvironment(const char* assignment) override;
    const char* environment(const char* name) override;
    void atExit(void (*fn)()) override;

private:
    std::string lastErrorLine_;
};

class PosixBreaks : public plat::BreakServices {
public:
    void ignoreBreaks() override;
    void restoreBreaks() override;
};

// Called around a child process: hands the terminal back and flushes output.
void setChildHooks(void (*before)(), void (*after)());
// True while the child's standard input and output are to be kept off the plain streams.
void setChildQuiet(bool quiet);

}  // namespace host
