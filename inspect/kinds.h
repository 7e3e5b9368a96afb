// One look at a file of each kind: a listing, JSON Lines or a check, by the mode. Each returns
// after reading as far as the file can be read; problems go to findings.
#pragma once
#include "inspect/byte_reader.h"
#include "inspect/findings.h"
#include "inspect/writer.h"

struct Look {
    Mode mode;
    Writer& out;
    Findings& findings;
};

void lookAtCvnUsers(ByteReader& file, Look& look);
void lookAtCvnMsgs(ByteReader& file, Look& look);
void lookAtWcUsers(ByteReader& file, Look& look);
// The export file is read with the conversion's own line reader, opened on path.
void lookAtWcExport(const char* path, Look& look);
