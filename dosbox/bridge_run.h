// One run of the DOS program under DOSBox, from its drives to the status the bridge exits with.
#pragma once
#include <string>

#include "dosbox/run_files.h"
#include "dosbox/scratch.h"
#include "dosbox/settings.h"

namespace bridge {

class BridgeRun {
public:
    // file: the name FILE must have in currentFolder afterwards.
    BridgeRun(const std::string& currentFolder, const std::string& file) : current_(currentFolder), file_(file) {}

    // Runs program (host path) with WCHOME's host folder hostHome; the status to exit with. Ends
    // the process by a signal that came meanwhile, after cleaning up.
    int run(const BridgeSettings& settings, const std::string& hostHome, const std::string& program,
            const DosCommand& command);

private:
    int fail(const Failure& failure, bool withLog);
    void endIfSignalled();
    [[noreturn]] void endBySignal(int signalNumber);

    std::string current_;
    std::string file_;
    Scratch scratch_;
    RunFolder folder_;
};

}  // namespace bridge
