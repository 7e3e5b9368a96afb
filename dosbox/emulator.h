// Runs DOSBox on the prepared files: headless, in a private HOME, with a time limit, and ended
// with the bridge when the bridge is told to end.
#pragma once
#include <string>

namespace bridge {

// The signals that end the bridge. They are blocked from the start and taken only while the
// emulator runs, so none can strike between two steps of setting up or cleaning up.
void blockEndingSignals();
// Asks for SIGTERM when the parent (ZANTEX) goes, so the bridge never outlives it.
void followParent();
// An ending signal that came while none was being waited for (and takes it), or 0.
int takePendingEndingSignal();

enum class EmulatorEnd {
    Exited,      // DOSBox ended by itself; exitStatus holds its status
    NotFound,    // no dosbox on PATH
    NotStarted,  // it could not be started
    TimedOut,    // the time limit passed; it was stopped
    Signalled,   // an ending signal came; it was stopped; signalNumber holds the signal
};

struct EmulatorResult {
    EmulatorEnd end = EmulatorEnd::NotStarted;
    int exitStatus = -1;  // exit code, or 128 + signal when DOSBox was killed
    int signalNumber = 0;
};

struct EmulatorRun {
    std::string config;  // -conf file
    std::string home;    // HOME for DOSBox
    std::string log;     // its standard output and error
    long timeoutSeconds = 0;
};

EmulatorResult runEmulator(const EmulatorRun& run);

}  // namespace bridge
