// What a run leaves when SIGTERM or SIGHUP ends it: the export tool ended, the export file and
// the incomplete target this run created removed, the terminal restored, one line on standard
// error, and the signal's own exit status. SIGKILL cannot be caught; the README says what it leaves.
//
// These are the records of the tool and the files, and the clean-up steps that read them; the
// signal module runs the steps in their order, with async-signal-safe calls only, from records
// that are complete whenever a signal can see them (the signals are held while a record changes).
#pragma once
#include <sys/types.h>

#include "platform/host/signals.h"

namespace host {

// Sets the clean-up steps that end the tool and remove the run's files.
void interruptionInstall();

// The running export tool: its process id, which is also its process group's. 0: none.
// Call with the signals held.
void interruptionSetChild(pid_t group);
// Ends what the export tool left running when it ended (the rest of its group and every process
// handed to this program) as an interruption does; returns once they are gone, so that nothing of
// the tool's writes the export file while it is read or after it is removed.
void interruptionEndToolLeftovers();
// The terminal whose foreground the tool's group holds (taken back on an interruption); -1: none.
void interruptionSetChildTerminal(int fd);

// A file this run made anew (create saw it did not exist): it may be named as incomplete.
void interruptionNoteCreated(dev_t device, ino_t inode);
// The file at path, open as device/inode, is removed on an interruption and named shownName,
// if this run created it; false when it did not (then it is never removed).
bool interruptionGuard(const char* path, dev_t device, ino_t inode, const char* shownName);
// The file is complete (or closed): an interruption leaves it.
void interruptionUnguard(dev_t device, ino_t inode);
// A scratch file removed on an interruption whoever made it (the export file); nullptr: none.
void interruptionSetScratch(const char* path);

}  // namespace host
