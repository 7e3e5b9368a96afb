/*
 * Answers directory listings from a table and gathers appended bytes in memory, noting each
 * request before it can fail.
 */
#include "platform/fake/fake_directories.h"

namespace fake {

bool FakeDirectories::listNames(const char* path, std::vector<std::string>& names) {
    listed.emplace_back(path);
    // Cleared first, so a failed listing leaves no old names.
    names.clear();
    const auto found = folders.find(path);
    if (found == folders.end()) return false;
    names = found->second;
    return true;
}

bool FakeLogFile::append(const char* path, const char* bytes, size_t length) {
    ++appends;
    if (failing.count(path) != 0) return false;
    files[path].append(bytes, length);
    return true;
}

}  // namespace fake
