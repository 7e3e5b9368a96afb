// DOS-style path parameters on a Linux host: "X:\NAME\NAME" under the folder mapped to drive X,
// each existing name matched without regard to case.
#pragma once
#include <string>

inline constexpr int kDriveCount = 26;

// Drive letter A..Z -> host folder; an empty folder is an unmapped drive.
struct DriveMap {
    std::string folders[kDriveCount];
    bool any = false;
};

// Parses a setting such as "C=/srv/bbs/c;D=/mnt/cdrom": entries separated by ';', each a drive
// letter (either case), '=' and a folder. Empty entries are skipped; any other entry that is not
// of that form is skipped and counted in *badEntries. A later entry for a letter replaces an earlier.
DriveMap parseDriveMap(const char* setting, int* badEntries);

enum class DosPathKind {
    Plain,      // no mapped drive letter: the path stands as typed
    Mapped,     // the host path of a DOS path (its missing names, if any, as typed)
    Ambiguous,  // an existing name matches two or more names that differ only in case
};

// The host path for typed. Backslashes (and slashes) separate names; empty names are dropped,
// so "C:" and "C:\" both name the drive's folder; "." and ".." are taken as they stand. Each
// name is looked up case-blind in the folder found for the names before it; from the first
// name that is not there (or a folder that cannot be listed) on, the names are used as typed.
DosPathKind dosResolve(const DriveMap& map, const std::string& typed, std::string* host);

// The same path as DOS writes it: the drive, then the names with a backslash before each, empty
// names dropped ("c:/wc30/" gives "c:\wc30", "C:" gives "C:\"). Text without a drive stands as it is.
std::string dosPathForm(const std::string& typed);

// The map of the ZANTEX_DRIVES setting, read once at start-up; bad entries are reported on
// standard error. Without the setting nothing is mapped and no path is looked at.
void dosPathsLoad();
// Replaces the program-wide map (tests).
void dosPathsSet(const DriveMap& map);

// host := the host path of the path parameter typed under the program-wide map; false when it
// is ambiguous, and the caller refuses it as not existing.
bool dosHostPath(const std::string& typed, std::string* host);
