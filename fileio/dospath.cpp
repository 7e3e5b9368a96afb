/*
 * Turns a typed path with a drive letter into a host path, using a map from letters to folders.
 * dosPathsLoad or dosPathsSet replaces the one map the program shares, and dosHostPath resolves
 * against it. Resolving walks the path name by name, looking each up in its folder's listing
 * without regard to case, until a name has no match or a folder can't be listed.
 */
#include "fileio/dospath.h"

#include <vector>

#include "encode/ascii_case.h"
#include "platform/platform.h"

namespace {

constexpr char kDriveColon = ':';
constexpr char kAssign = '=';
constexpr char kEntrySeparator = ';';

DriveMap& programMap() {
    static DriveMap map;
    return map;
}

// Gives 0 to 25, the index into a map's folders, or -1 for a character that is no ASCII letter.
int driveIndex(char letter) {
    const char c = asciiUpper(letter);
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Empty names are dropped, so leading, doubled and trailing separators leave no trace.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : text) {
        if (isSeparator(c)) {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

void appendName(std::string& path, const std::string& name) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
}

}  // namespace

DriveMap parseDriveMap(const char* setting, int* badEntries) {
    DriveMap map;
    int bad = 0;
    const std::string text = setting != nullptr ? setting : "";
    size_t start = 0;
    // An empty setting, or one ending in a semicolon, yields a last empty entry, which is skipped
    // and not counted as bad.
    while (start <= text.size()) {
        size_t end = text.find(kEntrySeparator, start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        // "C=/dos" gives drive 2 and "/dos"; "C=" and "CD=/x" are bad. A later entry for the same
        // letter replaces the earlier one.
        const int drive = entry.size() > 2 && entry[1] == kAssign ? driveIndex(entry[0]) : -1;
        if (drive < 0) {
            ++bad;
            continue;
        }
        map.folders[drive] = entry.substr(2);
        map.any = true;
    }
    if (badEntries != nullptr) *badEntries = bad;
    return map;
}

DosPathKind dosResolve(const DriveMap& map, const std::string& typed, std::string* host) {
    // What follows the colon is taken from the mapped folder, so "C:FOO" and "C:\FOO" resolve
    // alike.
    const int drive = map.any && typed.size() >= 2 && typed[1] == kDriveColon ? driveIndex(typed[0]) : -1;
    if (drive < 0 || map.folders[drive].empty()) {
        *host = typed;
        return DosPathKind::Plain;
    }
    std::string path = map.folders[drive];
    bool lookingUp = true;
    std::vector<std::string> entries;
    for (const std::string& name : splitNames(typed.substr(2))) {
        if (name == "." || name == "..") {
            appendName(path, name);
            continue;
        }
        if (lookingUp && !plat::directories().listNames(path.c_str(), entries)) lookingUp = false;
        if (!lookingUp) {
            appendName(path, name);
            continue;
        }
        const std::string* match = nullptr;
        int matches = 0;
        for (const std::string& entry : entries) {
            if (!equalsIgnoringCase(entry, name)) continue;
            match = &entry;
            ++matches;
        }
        // An exact-case match gets no preference: with README and readme both present, either
        // spelling is ambiguous. *host is left untouched.
        if (matches > 1) return DosPathKind::Ambiguous;
        if (matches == 0) {
            // A new name (or a missing folder): everything from here on is as typed.
            lookingUp = false;
            appendName(path, name);
        } else {
            appendName(path, *match);
        }
    }
    *host = path;
    return DosPathKind::Mapped;
}

// Works without the map and keeps the case: "C:foo//bar/" becomes "C:\foo\bar", and "C:" becomes
// "C:\".
std::string dosPathForm(const std::string& typed) {
    if (typed.size() < 2 || typed[1] != kDriveColon || driveIndex(typed[0]) < 0) return typed;
    std::string form = typed.substr(0, 2);
    const std::vector<std::string> names = splitNames(typed.substr(2));
    if (names.empty()) form += '\\';
    for (const std::string& name : names) {
        form += '\\';
        form += name;
    }
    return form;
}

void dosPathsLoad() {
    const char* setting = plat::process().environment("ZANTEX_DRIVES");
    if (setting == nullptr) {
        // An unset variable also clears whatever map was in force before.
        programMap() = DriveMap{};
        return;
    }
    int bad = 0;
    programMap() = parseDriveMap(setting, &bad);
    if (bad > 0) {
        const std::string text =
            std::string("ZANTEX_DRIVES (") + setting + "): entries other than LETTER=FOLDER are ignored";
        plat::logFile().warn(text.c_str());
    }
}

void dosPathsSet(const DriveMap& map) { programMap() = map; }

bool dosHostPath(const std::string& typed, std::string* host) {
    return dosResolve(programMap(), typed, host) != DosPathKind::Ambiguous;
}
