/*
 * Checks host names against DOS naming rules and turns a folder below a mount root into its
 * upper-case DOS path. dosRelative walks the path one component at a time, putting each through
 * isDosName and then findIgnoringCase in the host folder reached so far, so its answer depends on
 * what the disk holds at that moment. It compares paths as text, which is why both must come
 * through realPath first.
 */
#include "dosbox/dos_names.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "encode/ascii_case.h"
#include "platform/host/host_directories.h"

namespace bridge {

namespace {

constexpr size_t kBaseRoom = 8;
constexpr size_t kExtensionRoom = 3;
// Besides letters and digits, the characters DOS takes in a name.
constexpr const char* kDosPunctuation = "!#$&'()-@^_`{}~";

bool isNameCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating NUL, so a NUL inside a name has to be ruled out first.
    return c != '\0' && std::strchr(kDosPunctuation, c) != nullptr;
}

bool isNamePart(const std::string& part, size_t room) {
    if (part.empty() || part.size() > room) return false;
    for (const char c : part)
        if (!isNameCharacter(c)) return false;
    return true;
}

}  // namespace

bool isDosName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return isNamePart(name, kBaseRoom);
    // Splits at the first dot; a second one lands in the extension and fails there, as do "NAME."
    // and ".EXT" for their empty part.
    return isNamePart(name.substr(0, dot), kBaseRoom) && isNamePart(name.substr(dot + 1), kExtensionRoom);
}

Lookup findIgnoringCase(const std::string& folder, const std::string& name, std::string* found) {
    std::vector<std::string> names;
    host::HostDirectories directories;
    if (!directories.listNames(folder.c_str(), names)) return Lookup::Unlistable;
    int matches = 0;
    for (const std::string& entry : names) {
        if (!equalsIgnoringCase(entry, name)) continue;
        // With several matches the last one listed stays in *found, so it is meaningful only with
        // Lookup::Found.
        if (found != nullptr) *found = entry;
        ++matches;
    }
    if (matches > 1) return Lookup::Ambiguous;
    return matches == 1 ? Lookup::Found : Lookup::Missing;
}

bool dosRelative(const std::string& root, const std::string& path, std::string* dos) {
    // Emptied for "/" so that base + "/" is not "//"; that slash also keeps /srv/bbs2 from
    // counting as below /srv/bbs.
    const std::string base = root == "/" ? "" : root;
    if (path != root && path.compare(0, base.size() + 1, base + "/") != 0) return false;
    std::string folder = root;
    std::string out;
    size_t at = path == root ? path.size() : base.size() + 1;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(at, end - at);
        if (!isDosName(name) || findIgnoringCase(folder, name, nullptr) != Lookup::Found) return false;
        out += '\\';
        out += asciiUpper(name);
        // The host spelling is kept for the next lookup: for root /srv and path /srv/bbs/files,
        // folder becomes /srv/bbs while out is \BBS.
        folder = path.substr(0, end);
        at = end + 1;
    }
    *dos = out;
    return true;
}

std::string realPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which must be freed after copying.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return "";
    std::string out = resolved;
    std::free(resolved);
    return out;
}

}  // namespace bridge
