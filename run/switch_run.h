// One switch from its start to its end, as the front end runs it: the state a switch owns
// (the file error state, the handle names, the conversion log's header and the outcome; the
// profile list belongs to the user conversion's own run) reset at its start, so nothing of an earlier switch carries over, and its log
// and outcome written out at its end. Tests and fuzz checks start their runs here too.
#pragma once

// Resets every piece of per-switch state; the program-wide settings (the log's file, the
// drive map, the console) stay as they are.
void switchReset();
// A switch starts: switchReset, then the log's header of switchName and parameters as typed.
void switchBegin(const char* switchName, const char* parameters);
// The switch has ended: its log lines and the host's reasons are written out. true when it was
// refused or reported a failure.
bool switchEnd();
