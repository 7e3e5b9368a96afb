// The Corvane user file: created once, one 400-byte record buffer appended at its end.
#pragma once
#include <cstdint>

#include "fileio/file.h"
#include "users/target_record.h"

class TargetUserFile {
public:
    // Creates path where nothing is, never opening what is there; handle -1 when that did not
    // work, with existed set when something was at the path. Until the file is complete an
    // interrupted run removes it, named shownName.
    TargetUserFile(const char* path, const char* shownName);
    ~TargetUserFile();
    TargetUserFile(const TargetUserFile&) = delete;
    TargetUserFile& operator=(const TargetUserFile&) = delete;

    // Writes the buffer at the end of the file, unchanged; 0, or -1 when it could not be written whole.
    int appendRecord();
    // Every record appended, on stable storage; 0, or -1 when that could not be done.
    int flush() const;

    FileHandle handle = -1;
    bool existed = false;
    uint8_t record[tgt::kRecordSize] = {};
};

// Fills a record with the default sysop record, the first record of every target file.
void setSysopDefaults(uint8_t* record);
// True when the record's password field holds the built-in default as stored (also when the
// setting names it in another case).
bool hasDefaultSysopPassword(const uint8_t* record);
