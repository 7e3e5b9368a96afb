// --verify: does a target hold exactly what converting its source writes? The expected target
// is made, record by record, by the conversion's own code and compared byte for byte.
#pragma once
#include "inspect/writer.h"

// A file of the comparison: the host path it is read from, and the path as typed, which
// messages show.
struct VerifyFile {
    const char* path;
    const char* shown;
};

// 0 when target is what converting source writes; 1 when it is not, with the first difference
// and the counts on out; 2 when a file cannot be read, with the host's reason on err.
int verifyUsers(VerifyFile source, VerifyFile target, Writer& out, Writer& err);
// source: an export file as the export tool leaves it.
int verifyExport(VerifyFile source, VerifyFile target, Writer& out, Writer& err);
