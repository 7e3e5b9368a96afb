// One look at a file of each kind: a listing, JSON Lines or a check, by the mode. Each returns
// after reading as far as the file can be read; problems go to findings. A ByteReader's
// failed read ends the look without a finding (the caller reports it).
#pragma once
#include "inspect/byte_reader.h"
#include "inspect/findings.h"
#include "inspect/writer.h"

struct Look {
    Mode mode;
    Writer& out;
    Findings& findings;
    bool unreadable = false;  // a read failed: the look ended there and judges nothing
};

void lookAtCvnUsers(ByteReader& file, Look& look);
void lookAtCvnMsgs(ByteReader& file, Look& look);
void lookAtWcUsers(ByteReader& file, Look& look);
// The export file is read with the conversion's own line reader, opened on path.
void lookAtWcExport(const char* path, ByteReader& raw, Look& look);
