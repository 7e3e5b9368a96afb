// Command interpreter, process environment and program exit.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

class Process {
public:
    virtual ~Process() = default;
    // Runs the command line through the command interpreter and waits; the exit status, or -1.
    virtual int run(const char* commandLine) = 0;
    // The last line that the last run's command wrote on standard error ("" for none).
    virtual std::string lastErrorLine() = 0;
    // True when the command interpreter finds a program of that name on the search path.
    virtual bool findsCommand(const char* name) = 0;
    // Sets "NAME=value" in this process's environment, inherited by children; 0 or -1.
    virtual int setEnvironment(const char* assignment) = 0;
    // The variable's value, or nullptr when it is not set.
    virtual const char* environment(const char* name) = 0;
    // Runs fn when the program ends.
    virtual void atExit(void (*fn)()) = 0;
};

// Break handling: the keyboard break and the operating system's break.
class BreakServices {
public:
    virtual ~BreakServices() = default;
    // Saves the current break behaviour and ignores the break keys from now on.
    virtual void ignoreBreaks() = 0;
    // Puts the saved behaviour back.
    virtual void restoreBreaks() = 0;
};

// The host's scheduler, as a multitasker's idle call reaches it.
class Multitasker {
public:
    virtual ~Multitasker() = default;
    // Gives up the processor until input arrives or a few milliseconds pass.
    virtual void yield() = 0;
};

}  // namespace plat
