// Process fake: an environment map, recorded command lines and environment assignments.
#pragma once
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/process.h"

namespace fake {

class FakeProcess : public plat::Process {
public:
    int run(const char* commandLine) override;
    std::string lastErrorLine() override { return errorLine; }
    bool findsCommand(const char* name) override { return commandsOnPath.count(name) != 0; }
    int setEnvironment(const char* assignment) override;
    const char* environment(const char* name) override;
    void atExit(void (*fn)()) override { exitFunctions.push_back(fn); }

    std::map<std::string, std::string> env;
    std::vector<std::string> commands;     // every run() command line
    std::vector<std::string> assignments;  // every setEnvironment() text
    std::deque<int> runResults;            // answers of run(), in order; none left: 0
    std::string errorLine;                 // what lastErrorLine() answers
    std::set<std::string> commandsOnPath;  // names findsCommand() finds
    // Called inside run(), e.g. to leave the file a child would write; may be empty.
    void (*onRun)(const char* commandLine) = nullptr;
    int setEnvironmentResult = 0;
    std::vector<void (*)()> exitFunctions;
};

}  // namespace fake
