// --verify: does a target hold exactly what converting its source writes? The expected target
// is made, record by record, by the conversion's own code and compared byte for byte.
#pragma once
#include "inspect/writer.h"

// 0 when target is what converting source writes; 1 when it is not, with the first difference
// and the counts on out; 2 when a file cannot be read, with the reason on err.
int verifyUsers(const char* source, const char* target, Writer& out, Writer& err);
// source: an export file as the export tool leaves it.
int verifyExport(const char* source, const char* target, Writer& out, Writer& err);
