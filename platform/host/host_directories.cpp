/*
 * Lists a directory's entries in the order the system returns them, unsorted.
 */
#include "platform/host/host_directories.h"

#include <dirent.h>

#include <cstring>

namespace host {

bool HostDirectories::listNames(const char* path, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(path);
    // The list is already empty here, so a failed open leaves no old names.
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

}  // namespace host
