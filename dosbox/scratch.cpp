#include "dosbox/scratch.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bridge {

namespace {

constexpr const char* kFallbackFolder = "/tmp";
constexpr const char* kFolderPattern = "/utiexprt-XXXXXX";
// The folder's path goes into DOSBox's configuration lines as it stands: only plain characters,
// and short enough for DOSBox's command line.
constexpr const char* kPlainPathCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-";
constexpr size_t kLongestTempFolder = 100;

bool isPlainFolder(const char* path) {
    return path != nullptr && path[0] == '/' && std::strlen(path) <= kLongestTempFolder &&
           std::strspn(path, kPlainPathCharacters) == std::strlen(path);
}

}  // namespace

bool Scratch::create() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(isPlainFolder(tmp) ? tmp : kFallbackFolder) + kFolderPattern;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return false;
    path_ = buffer.data();
    return true;
}

void Scratch::remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    // remove_all does not follow the links to the mounted folders: it removes the links.
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

}  // namespace bridge
