/*
 * Moves results between the folders DOS wrote in and the caller. clearWritten and handBack find
 * files through the same case-blind listing, and main calls the first before the run, so what
 * handBack later matches is not a leftover. The captured output, status file and log are read
 * whole into memory by one helper. Output goes on to stdout, while the log and the bridge's
 * messages go to stderr, so the two never mix.
 */
#include "dosbox/handback.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "dosbox/dos_names.h"
#include "dosbox/run_files.h"
#include "encode/ascii_case.h"
#include "platform/host/host_directories.h"

namespace bridge {

namespace {

// Three digits can reach 999, so the length check in readErrorLevel is not enough: "256" is
// refused by this bound.
constexpr int kHighestErrorLevel = 255;

std::vector<std::string> sameForDos(const std::string& folder, const std::string& name) {
    std::vector<std::string> names, matches;
    host::HostDirectories directories;
    directories.listNames(folder.c_str(), names);
    for (const std::string& entry : names)
        if (equalsIgnoringCase(entry, name)) matches.push_back(entry);
    return matches;
}

// lstat looks at the link itself, so a link to a folder is no folder here: clearWritten unlinks
// the link and leaves its target alone.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file and an empty one both give ""; only *opened tells them apart.
std::string readAll(const std::string& path, bool* opened) {
    std::ifstream in(path, std::ios::binary);
    *opened = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void clearWritten(const std::string& folder, const std::string& name) {
    for (const std::string& entry : sameForDos(folder, name)) {
        const std::string path = folder + "/" + entry;
        if (!isFolder(path)) ::unlink(path.c_str());
    }
}

bool handBack(const std::string& folder, const std::string& name) {
    const std::vector<std::string> matches = sameForDos(folder, name);
    // Two names that differ only in case, such as out.txt and OUT.TXT, leave no way to tell which
    // is meant, so that fails just as no match does.
    if (matches.size() != 1 || isFolder(folder + "/" + matches[0])) return false;
    if (matches[0] == name) return true;
    return ::rename((folder + "/" + matches[0]).c_str(), (folder + "/" + name).c_str()) == 0;
}

std::string passOutput(const std::string& path) {
    bool opened = false;
    const std::string text = readAll(path, &opened);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR directly before an LF is dropped; a lone CR stays. "A\r\r\n" becomes
        // "A\r\n", which is why the loop below still strips a CR from the line it returns.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::istringstream lines(out);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) last = line;
    }
    return last;
}

bool readErrorLevel(const std::string& path, int* level, bool* missing) {
    bool opened = false;
    std::string text = readAll(path, &opened);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    *missing = text == kMissingMark;
    // The missing mark is longer than three characters, so it returns false here with *missing
    // already true; a caller has to look at both. *level is left untouched on every false.
    if (!opened || text.empty() || text.size() > 3) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kHighestErrorLevel) return false;
    *level = value;
    return true;
}

void showLog(const std::string& path) {
    bool opened = false;
    const std::string text = readAll(path, &opened);
    if (text.empty()) return;
    say("DOSBox said:");
    std::fwrite(text.data(), 1, text.size(), stderr);
    // Ends an unfinished last line, so that the next message starts on a line of its own.
    if (text.back() != '\n') std::fputc('\n', stderr);
}

void say(const std::string& text) { std::fprintf(stderr, "UTIEXPRT: %s\n", text.c_str()); }

}  // namespace bridge
