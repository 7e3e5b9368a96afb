/*
 * Keeps one list of device and inode pairs for the whole process, each pair stored once however
 * often it is noted.
 */
#include "platform/host/converted_files.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace host {

namespace {

std::vector<std::pair<dev_t, ino_t>>& convertedFiles() {
    // Built on first use, so it is ready whenever the first call comes.
    static std::vector<std::pair<dev_t, ino_t>> files;
    return files;
}

}  // namespace

void noteConvertedFile(dev_t device, ino_t inode) {
    auto& files = convertedFiles();
    if (!isConvertedFile(device, inode)) files.emplace_back(device, inode);
}

bool isConvertedFile(dev_t device, ino_t inode) {
    const auto& files = convertedFiles();
    return std::find(files.begin(), files.end(), std::make_pair(device, inode)) != files.end();
}

}  // namespace host
