/*
 * Holds the current watcher and the failure flag that file calls test.
 */
#include "fileio/file_watcher.h"

namespace filewatch_detail {
FileWatcher* watcher = nullptr;
bool failuresHeld = false;
}  // namespace filewatch_detail

void fileWatch(FileWatcher* watcher) {
    filewatch_detail::watcher = watcher;
    // Left true with a null watcher, the next good read would call through it.
    filewatch_detail::failuresHeld = false;
}

FileWatcher* fileWatcher() { return filewatch_detail::watcher; }
