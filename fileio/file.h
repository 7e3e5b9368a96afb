// File handles with a recorded error state: the layer every converter reads and writes through.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_interface.h"

using FileHandle = int16_t;  // -1 for failure

// The last outcome of a file operation: the extended error of the call that failed, or one of
// the layer's own codes and actions.
using FileErrorState = plat::ExtendedError;

// The last device error reported to the critical-error handler.
struct CriticalErrorRecord {
    uint8_t deviceCode = 0;
    uint8_t action = 0;
};

// The path behind every handle opened through this layer. Sized for the host's handle
// numbers and keeping whole paths, so no handle or long name is ever dropped.
class HandleNameTable {
public:
    const char* name(FileHandle handle) const;  // "" when the handle is not open here
    bool holds(FileHandle handle) const;
    void set(FileHandle handle, const char* path);
    void clear(FileHandle handle);
    int openCount() const;

private:
    std::vector<std::string> names_;
};

FileErrorState& fileErrorState();
CriticalErrorRecord& criticalErrorRecord();
HandleNameTable& handleNameTable();
// The records as the program starts them: an empty name table, a zero error state and
// critical-error record. For tests and fuzz checks, which run many programs' worth in one
// process; the program itself keeps them for its whole run.
void fileRestart();

// fileProbe's answer when nothing is there.
inline constexpr uint8_t kProbeNoMatch = 0xFF;

void fileCaptureError();
FileHandle fileOpen(const char* path, uint8_t mode);
FileHandle fileCreate(const char* path, uint8_t mode, uint8_t attributes);
FileHandle fileOpenAppend(const char* path, uint8_t mode);
// A conversion's target: created where nothing is, in one step, and opened with mode. -1 with
// code kCodeFileExists when anything is at the path (nothing there is opened or changed).
// Should the run be ended from outside, the file is removed and named shownName (nullptr:
// path), from its creation until fileKeepIfInterrupted or fileClose.
FileHandle fileCreateNew(const char* path, uint8_t mode, const char* shownName);
// Everything written on handle, and the folder entry of a new file, to stable storage; 0 or -1.
int fileFlush(FileHandle handle);
// The file on handle is a source or target of this run: no report is ever written over it.
void fileNoteConverted(FileHandle handle);
FileHandle fileDup(FileHandle handle);
int16_t fileRead(FileHandle handle, void* buffer, uint16_t count);
int16_t fileWrite(FileHandle handle, const void* buffer, uint16_t count);
int32_t fileSeek(FileHandle handle, int32_t offset, int whence);
void fileClose(FileHandle handle);
uint8_t fileProbe(const char* path);
const char* fileErrorText();
const char* fileErrorTextFor(uint16_t code);

// A target fileCreateNew made is complete: an interruption leaves it from now on.
void fileKeepIfInterrupted(FileHandle handle);
// A scratch file removed should the run be ended from outside; nullptr: none.
void fileScratchIfInterrupted(const char* path);

// Directory and delete services used by the message conversion; 0 or -1, nothing recorded.
int fileMakeDir(const char* path);
int fileRemoveDir(const char* path);
int fileDelete(const char* path);
