// The files this run has converted, its sources and its targets, known by device and inode so
// that no other name reaches them either: the report is never written over one of them.
#pragma once
#include <sys/types.h>

namespace host {

void noteConvertedFile(dev_t device, ino_t inode);
bool isConvertedFile(dev_t device, ino_t inode);

}  // namespace host
