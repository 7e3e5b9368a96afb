// Retry policy for failed file operations: which failures are retried quietly, when the operator
// is asked through the error window (drawn by console/error_window.h), and what the answer means.
#pragma once
#include <cstdint>

#include "fileio/file.h"

// While on, for a program with nobody to ask (zantex-inspect), the policy gives up on the
// first failure, with no wait and no window (the watcher is told, as of every give-up).
void fileRetrySetNeverAsk(bool on);

// Next attempt number (1 or more) to try again, or -1 to give up.
int16_t fileErrorRetry(int16_t attempt, const char* path, const char* verb);
// 0: retry (or the key was pressed without countdown); -1: ESC during the countdown.
int16_t fileErrorWindow(const char* path, const char* verb, bool autoRetry);

FileHandle fileOpenRetry(const char* path, uint8_t mode);
FileHandle fileCreateRetry(const char* path, uint8_t mode, uint8_t attributes);
FileHandle fileOpenAppendRetry(const char* path, uint8_t mode);
// The count read (short only at the end of the file, code 40) or -1.
int16_t fileReadRetry(FileHandle handle, void* buffer, uint16_t count);
// 0 when the whole count was written, else -1.
int16_t fileWriteRetry(FileHandle handle, const void* buffer, uint16_t count);
