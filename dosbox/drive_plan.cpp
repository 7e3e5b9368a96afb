#include "dosbox/drive_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "dosbox/dos_names.h"
#include "encode/ascii_case.h"
#include "fileio/dospath.h"

namespace bridge {

namespace {

// DOS keeps paths to 64 characters; a longer one is reached through a drive of its own.
constexpr size_t kDosPathRoom = 64;
// Letters handed out for the bridge's own drives, top down: A and B are floppy drives to DOS
// programs, and DOSBox keeps Z for itself.
constexpr char kHighestFreeLetter = 'Y';
constexpr char kLowestFreeLetter = 'C';
// Besides name characters, what a DOS path of WCHOME may hold.
constexpr const char* kDosPathPunctuation = "!#$&'()-@^_`{}~:\\.";

char letterOf(int drive) { return static_cast<char>('A' + drive); }

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isDosPathText(const std::string& path) {
    for (const char c : path) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && std::strchr(kDosPathPunctuation, c) == nullptr) return false;
    }
    return true;
}

std::string driveRoot(char letter, const std::string& relative) {
    return std::string(1, letter) + ":" + (relative.empty() ? "\\" : relative);
}

class LetterPool {
public:
    explicit LetterPool(const DriveMap& drives) : drives_(drives) {}
    // The next letter no mapped drive uses, or 0 when none is left.
    char take() {
        while (next_ >= kLowestFreeLetter) {
            const char letter = next_--;
            if (drives_.folders[letter - 'A'].empty()) return letter;
        }
        return 0;
    }

private:
    const DriveMap& drives_;
    char next_ = kHighestFreeLetter;
};

bool takeLetter(LetterPool& pool, char* letter, Failure* failure) {
    *letter = pool.take();
    if (*letter != 0) return true;
    *failure = {kExitNoEmulator, "no drive letter left between C: and Y: besides those of ZANTEX_DRIVES"};
    return false;
}

// The DOS path of the host folder through one of the mounts, the deepest mount first.
bool dosPathThrough(const std::vector<Mount>& mounts, const std::string& folder, std::string* dos) {
    const std::string real = realPath(folder);
    if (real.empty()) return false;
    size_t bestDepth = 0;
    bool found = false;
    for (const Mount& mount : mounts) {
        const std::string root = realPath(mount.folder);
        std::string relative;
        if (root.empty() || !dosRelative(root, real, &relative)) continue;
        if (found && root.size() <= bestDepth) continue;
        const std::string candidate = driveRoot(mount.letter, relative);
        if (candidate.size() > kDosPathRoom) continue;
        *dos = candidate;
        bestDepth = root.size();
        found = true;
    }
    return found;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isRunnableName(const std::string& name) {
    const std::string upper = asciiUpper(name);
    return isDosName(name) && upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM"));
}

// DOS loads a program by its first bytes, whatever its extension: "MZ" (or "ZM") marks an .EXE.
std::string copyNameFor(const std::string& program) {
    char magic[2] = {0, 0};
    if (FILE* in = std::fopen(program.c_str(), "rb")) {
        if (std::fread(magic, 1, sizeof magic, in) != sizeof magic) magic[0] = 0;
        std::fclose(in);
    }
    const bool exe = (magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M');
    return exe ? "UTIEXPRT.EXE" : "UTIEXPRT.COM";
}

}  // namespace

bool resolveHome(const BridgeSettings& settings, std::string* hostHome, Failure* failure) {
    if (!settings.homeSet) {
        *failure = {kExitUsage, "WCHOME is not set"};
        return false;
    }
    if (!isDosPath(settings.home)) {
        *hostHome = settings.home;
        if (isFolder(*hostHome)) return true;
        *failure = {kExitNoEmulator, "WCHOME (" + settings.home + ") is not a folder"};
        return false;
    }
    const char letter = asciiUpper(settings.home[0]);
    if (settings.drives.folders[letter - 'A'].empty()) {
        *failure = {kExitNoEmulator,
                    "WCHOME (" + settings.home + ") is on drive " + letter + ":, which ZANTEX_DRIVES does not map"};
        return false;
    }
    // Slashes and doubled separators as ZANTEX takes them; DOS gets its own form.
    if (!isDosPathText(dosPathForm(settings.home))) {
        *failure = {kExitNoEmulator, "WCHOME (" + settings.home + ") holds characters a DOS path cannot"};
        return false;
    }
    if (dosResolve(settings.drives, settings.home, hostHome) == DosPathKind::Ambiguous) {
        *failure = {kExitNoEmulator,
                    "WCHOME (" + settings.home + ") is ambiguous: a folder holds names that differ only in case"};
        return false;
    }
    if (isFolder(*hostHome)) return true;
    *failure = {kExitNoEmulator, "WCHOME (" + settings.home + ") is not a folder: " + *hostHome};
    return false;
}

bool planDrives(const BridgeSettings& settings, const std::string& hostHome, const std::string& program,
                const std::string& currentFolder, const std::string& workFolder, DrivePlan* plan, Failure* failure) {
    *plan = DrivePlan{};
    plan->hostHome = hostHome;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        const std::string& folder = settings.drives.folders[drive];
        if (folder.empty()) continue;
        // DOSBox mounts a missing folder without a word, so it is caught here.
        if (!isFolder(folder)) {
            *failure = {kExitNoEmulator,
                        std::string("drive ") + letterOf(drive) + ": of ZANTEX_DRIVES is not a folder: " + folder};
            return false;
        }
        plan->mounts.push_back({letterOf(drive), folder});
    }
    LetterPool pool(settings.drives);
    if (!takeLetter(pool, &plan->workLetter, failure) || !takeLetter(pool, &plan->currentLetter, failure)) return false;
    const std::vector<Mount> mapped = plan->mounts;
    plan->mounts.push_back({plan->workLetter, workFolder});
    plan->mounts.push_back({plan->currentLetter, currentFolder});

    if (isDosPath(settings.home)) {
        plan->dosHome = dosPathForm(settings.home);
    } else if (!dosPathThrough(mapped, hostHome, &plan->dosHome)) {
        char letter = 0;
        if (!takeLetter(pool, &letter, failure)) return false;
        plan->mounts.push_back({letter, hostHome});
        plan->dosHome = driveRoot(letter, "");
    }

    const std::string name = nameOf(program);
    if (!isRunnableName(name)) {
        // A name DOS cannot show as it is: the program runs from a copy in the private folder.
        plan->programCopy = program;
        std::string copyName(1, '\\');
        copyName += copyNameFor(program);
        plan->dosProgram = driveRoot(plan->workLetter, copyName);
        return true;
    }
    std::string folder;
    if (!dosPathThrough(plan->mounts, folderOf(program), &folder)) {
        char letter = 0;
        if (!takeLetter(pool, &letter, failure)) return false;
        plan->mounts.push_back({letter, folderOf(program)});
        folder = driveRoot(letter, "");
    }
    plan->dosProgram = folder + (folder.ends_with("\\") ? "" : "\\") + asciiUpper(name);
    return true;
}

}  // namespace bridge
