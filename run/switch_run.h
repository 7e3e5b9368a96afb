// One switch from its start to its end, as the front end runs it. Every switch gets a new run:
// its outcome, its conversion log header, and the watch over the file layer that feeds them
// (a failure and its reason, a recovery, the error window, a give-up). So nothing of an earlier
// switch carries over and nothing is reset by hand. The program-wide records stay as they are
// (the file layer's, the log's file, the drive map, the console); the converters own the rest
// of a run (the profile list, their log counts). Tests and fuzz checks start their runs here too.
#pragma once
#include "fileio/file_watcher.h"
#include "run/convlog.h"
#include "run/outcome.h"

class SwitchRun final : public FileWatcher {
public:
    SwitchRun() = default;
    ~SwitchRun() override;
    SwitchRun(const SwitchRun&) = delete;
    SwitchRun& operator=(const SwitchRun&) = delete;

    bool failed(const char* verb, const char* path, const std::string& reason) override;
    bool recovered(const char* path) override;
    void windowShown(const char* line, const char* path) override;
    void windowClosed(WindowAnswer answer) override;
    void gaveUp(GiveUp why) override;

    SwitchOutcome outcome;
    LogHeader logHeader;
};

// The run going on, or the last one until the next begins (one is begun at the first use).
SwitchRun& switchRun();
// A new run that watches the file layer, in the place of the last; no log header. For a run
// of the file layer that is no switch (zantex-inspect looking at an export) and for tests.
void runBegin();
// A switch starts: runBegin, then the log's header of switchName and parameters as typed.
void switchBegin(const char* switchName, const char* parameters);
// The switch has ended: its log lines and the host's reasons are written out. true when it was
// refused or reported a failure.
bool switchEnd();
