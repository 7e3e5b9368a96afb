#include "fileio/file.h"

#include <algorithm>
#include <iterator>

#include "fileio/file_watcher.h"
#include "platform/platform.h"

namespace filewatch_detail {
FileWatcher* watcher = nullptr;
bool failuresHeld = false;
}  // namespace filewatch_detail

namespace file_detail {
FileErrorState errorState;
}  // namespace file_detail

namespace {

using file_detail::errorState;
CriticalErrorRecord criticalRecord;
HandleNameTable nameTable;

constexpr size_t kAppendWindow = 256;

// The error text table, by code range.
struct ErrorTextRange {
    uint16_t first;
    uint16_t last;
    const char* text;
};

constexpr ErrorTextRange kErrorTexts[] = {
    {0, 0, "Error 0"},
    {1, 1, "Invalid function number"},
    {2, 2, "File not found"},
    {3, 3, "Path not found"},
    {4, 4, "Too many open files"},
    {5, 5, "Access denied"},
    {6, 6, "Bad file number"},
    {7, 7, "Memory arena trashed"},
    {8, 8, "Not enough memory"},
    {9, 9, "Invalid memory block address"},
    {10, 10, "Invalid environment"},
    {11, 11, "Invalid format"},
    {12, 12, "Invalid access code"},
    {13, 13, "Invalid data"},
    {14, 14, ""},
    {15, 15, "Invalid drive"},
    {16, 16, "Attempted to remove current directory"},
    {17, 17, "Not same device"},
    {18, 18, "No more files"},
    {19, 19, "Write protect fault"},
    {20, 20, "Unknown unit"},
    {21, 21, "Drive not ready"},
    {22, 22, "Unknown command"},
    {23, 23, "CRC error"},
    {24, 24, "Bad request"},
    {25, 25, "Seek error"},
    {26, 26, "Unknown media type"},
    {27, 27, "Sector not found"},
    {28, 28, "Printer out of paper"},
    {29, 29, "Write fault"},
    {30, 30, "Read fault"},
    {31, 31, "General failure"},
    {32, 32, "Sharing violation"},
    {33, 33, "Lock violation"},
    {34, 34, "Invalid disk change"},
    {35, 35, "FCB unavailable"},
    {36, 36, "Sharing buffer overflow"},
    {37, 37, "unknown error"},
    {38, 38, "Unable to complete file operation"},
    {39, 39, "Possible disk full condition"},
    {40, 40, "Possible read past eof"},
    {41, 41, "Insufficient memory for file operation"},
    {42, 49, ""},
    {50, 72, "Network Error"},
    {73, 79, ""},
    {80, 80, "File Exists"},
    {81, 81, ""},
    {82, 82, "Cannot make directory entry"},
    {83, 83, "Fail on INT 24h"},
    {84, 88, "Network Error"},
};

// A count above 32,767 cannot come back as a 16-bit signed result (it would read as a
// failure or as a short count): such a call is refused before anything is moved.
using file_detail::kLargestCount;

bool refuseCount(uint16_t count) {
    if (count <= kLargestCount) return false;
    errorState = {plat::kCodeInvalidFunction, plat::kClassApplication, plat::kLocusUnknown, plat::kActionAskUser};
    return true;
}

// The host's words for the call that just failed or wrote short, told to the watcher.
// Apart from the calls that use them, which then stay lean on their common path.
[[gnu::noinline]] void keepReason(const char* verb, const char* path) {
    std::string text;
    if (!plat::files().takeReason(text)) return;
    FileWatcher* watcher = filewatch_detail::watcher;
    if (watcher != nullptr) filewatch_detail::failuresHeld = watcher->failed(verb, path, text);
}

// A call went through. Told only while the watcher holds failures: every good read and write
// tests just the flag, and the telling stays out of their way.
[[gnu::noinline]] void tellRecovered(const char* path) {
    filewatch_detail::failuresHeld = filewatch_detail::watcher->recovered(path);
}
inline void noteGood(const char* path) {
    if (filewatch_detail::failuresHeld) tellRecovered(path);
}
inline void noteGood(FileHandle handle) {
    if (filewatch_detail::failuresHeld) tellRecovered(nameTable.name(handle));
}

// For a call whose failure is an answer (a folder test, a file already gone) or of no interest.
[[gnu::noinline]] void dropReason() {
    std::string text;
    plat::files().takeReason(text);
}

void setShortCount(uint16_t code) {
    errorState.code = code;
    errorState.action = plat::kActionAskUser;
}

// What a read of count bytes that the host answered with got records and answers, apart from the
// common answer below.
[[gnu::noinline]] int16_t readRecorded(FileHandle handle, uint16_t count, int32_t got) {
    if (got < 0) {
        fileCaptureError();
        keepReason("read", nameTable.name(handle));
        return -1;
    }
    if (got != count)
        setShortCount(plat::kCodeShortRead);
    else
        noteGood(handle);
    return static_cast<int16_t>(got);
}

// The whole count with no failure held needs nothing recorded beyond the code its caller cleared.
inline int16_t afterRead(FileHandle handle, uint16_t count, int32_t got) {
    if (got == count && !filewatch_detail::failuresHeld) return static_cast<int16_t>(got);
    return readRecorded(handle, count, got);
}

// The same for a write.
[[gnu::noinline]] int16_t writeRecorded(FileHandle handle, uint16_t count, int32_t put) {
    if (put < 0) {
        fileCaptureError();
        keepReason("write", nameTable.name(handle));
        return -1;
    }
    if (put != count) {
        setShortCount(plat::kCodeShortWrite);
        keepReason("write", nameTable.name(handle));
    } else {
        noteGood(handle);
    }
    return static_cast<int16_t>(put);
}

inline int16_t afterWrite(FileHandle handle, uint16_t count, int32_t put) {
    if (put == count && !filewatch_detail::failuresHeld) return static_cast<int16_t>(put);
    return writeRecorded(handle, count, put);
}

}  // namespace

const char* HandleNameTable::name(FileHandle handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= names_.size()) return "";
    return names_[static_cast<size_t>(handle)].c_str();
}

bool HandleNameTable::holds(FileHandle handle) const { return name(handle)[0] != '\0'; }

void HandleNameTable::set(FileHandle handle, const char* path) {
    if (handle < 0) return;
    const auto index = static_cast<size_t>(handle);
    if (index >= names_.size()) names_.resize(index + 1);
    names_[index] = path;
}

void HandleNameTable::clear(FileHandle handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= names_.size()) return;
    names_[static_cast<size_t>(handle)].clear();
}

int HandleNameTable::openCount() const {
    int count = 0;
    for (const auto& entry : names_)
        if (!entry.empty()) ++count;
    return count;
}

FileErrorState& fileErrorState() { return errorState; }
CriticalErrorRecord& criticalErrorRecord() { return criticalRecord; }
HandleNameTable& handleNameTable() { return nameTable; }

void fileWatch(FileWatcher* watcher) {
    filewatch_detail::watcher = watcher;
    filewatch_detail::failuresHeld = false;
}

FileWatcher* fileWatcher() { return filewatch_detail::watcher; }

plat::HeldState* file_detail::shared[kSharedHandles] = {};

namespace {

void noteShared(FileHandle handle, plat::HeldState* state) {
    if (static_cast<uint16_t>(handle) < file_detail::kSharedHandles) file_detail::shared[handle] = state;
}
void noteShared(FileHandle handle) { noteShared(handle, plat::files().heldState(handle)); }

}  // namespace

void fileRestart() {
    std::fill(std::begin(file_detail::shared), std::end(file_detail::shared), nullptr);
    errorState = FileErrorState{};
    criticalRecord = CriticalErrorRecord{};
    nameTable = HandleNameTable{};
}

void fileCaptureError() { errorState = plat::files().lastError(); }

FileHandle fileOpen(const char* path, uint8_t mode) {
    const int handle = plat::files().open(path, static_cast<uint8_t>(mode | plat::kModeNotInherited));
    if (handle < 0 || handle > INT16_MAX) {
        if (handle > INT16_MAX) plat::files().close(handle);
        fileCaptureError();
        keepReason("open", path);
        return -1;
    }
    errorState.code = 0;
    noteGood(path);
    nameTable.set(static_cast<FileHandle>(handle), path);
    noteShared(static_cast<FileHandle>(handle));
    return static_cast<FileHandle>(handle);
}

FileHandle fileCreate(const char* path, uint8_t mode, uint8_t attributes) {
    const int created = plat::files().create(path, attributes);
    if (created < 0) {
        fileCaptureError();
        keepReason("create", path);
        return -1;
    }
    if (plat::files().close(created) < 0) dropReason();  // a failure of this close is of no interest
    return fileOpen(path, mode);
}

FileHandle fileCreateNew(const char* path, uint8_t mode, const char* shownName) {
    const int handle = plat::files().createNew(path, static_cast<uint8_t>(mode | plat::kModeNotInherited),
                                               shownName != nullptr ? shownName : path);
    if (handle < 0 || handle > INT16_MAX) {
        if (handle > INT16_MAX) plat::files().close(handle);
        fileCaptureError();
        // Something there is the caller's refusal to tell, not a failure of the host.
        if (errorState.code == plat::kCodeFileExists)
            dropReason();
        else
            keepReason("create", path);
        return -1;
    }
    errorState.code = 0;
    nameTable.set(static_cast<FileHandle>(handle), path);
    noteShared(static_cast<FileHandle>(handle));
    return static_cast<FileHandle>(handle);
}

int fileFlush(FileHandle handle) {
    if (plat::files().flush(handle) == 0) return 0;
    fileCaptureError();
    keepReason("write", nameTable.name(handle));
    return -1;
}

void fileNoteConverted(FileHandle handle) {
    if (handle >= 0) plat::files().noteConverted(handle);
}

FileHandle fileOpenAppend(const char* path, uint8_t mode) {
    const FileHandle handle = fileOpen(path, mode);
    if (handle < 0) return fileCreate(path, mode, 0);

    int32_t position = fileSeek(handle, 0, plat::kSeekEnd);
    uint8_t window[kAppendWindow];
    while (position > 0) {
        const int32_t want =
            position < static_cast<int32_t>(kAppendWindow) ? position : static_cast<int32_t>(kAppendWindow);
        fileSeek(handle, position - want, plat::kSeekStart);
        const int16_t got = fileRead(handle, window, static_cast<uint16_t>(want));
        if (got < 1) break;
        int16_t mark = -1;
        for (int16_t i = 0; i < got; ++i)
            if (window[i] == plat::kEndOfFileMark) {
                mark = i;
                break;
            }
        if (mark < 0) break;
        if (mark > 0) {
            position = position - got + mark;
            break;
        }
        position -= got;
    }
    fileSeek(handle, position, plat::kSeekStart);
    fileWrite(handle, window, 0);
    return handle;
}

FileHandle fileDup(FileHandle handle) {
    const int duplicate = plat::files().dup(handle);
    if (duplicate < 0 || duplicate > INT16_MAX) {
        if (duplicate > INT16_MAX) plat::files().close(duplicate);
        fileCaptureError();
        keepReason("reopen", nameTable.name(handle));
        return -1;
    }
    errorState.code = 0;
    const std::string oldName = nameTable.name(handle);
    nameTable.set(static_cast<FileHandle>(duplicate), oldName.c_str());
    noteShared(static_cast<FileHandle>(duplicate));
    return static_cast<FileHandle>(duplicate);
}

int16_t fileRead(FileHandle handle, void* buffer, uint16_t count) {
    if (refuseCount(count)) return -1;
    errorState.code = 0;
    return afterRead(handle, count, plat::files().read(handle, buffer, count));
}

int16_t fileWrite(FileHandle handle, const void* buffer, uint16_t count) {
    if (refuseCount(count)) return -1;
    errorState.code = 0;
    return afterWrite(handle, count, plat::files().write(handle, buffer, count));
}

int32_t fileSeek(FileHandle handle, int32_t offset, int whence) {
    const int64_t position = plat::files().seek(handle, offset, whence);
    if (position < 0) dropReason();
    if (position < 0 || position > INT32_MAX) return -1;
    return static_cast<int32_t>(position);
}

// The answers of the moving transfers other than their common one, recorded as the two calls
// they stand for record them. A move that failed is of no interest, as with fileSeek.
int16_t file_detail::readAtAnswered(FileHandle handle, uint16_t count, int32_t got) {
    if (got == plat::kMoveFailed) {
        dropReason();
        return -1;
    }
    errorState.code = 0;
    return readRecorded(handle, count, got);
}

int16_t file_detail::appendAnswered(FileHandle handle, uint16_t count, int32_t put) {
    if (put == plat::kMoveFailed) {
        dropReason();
        return -1;
    }
    if (put == plat::kEndOutOfRange) return -1;
    errorState.code = 0;
    return writeRecorded(handle, count, put);
}

// A count the transfer would refuse takes the two calls, so that it is refused after the move.
int16_t file_detail::readAtInTwoCalls(FileHandle handle, int32_t offset, void* buffer, uint16_t count,
                                      const uint8_t*& bytes) {
    bytes = static_cast<const uint8_t*>(buffer);
    return fileSeek(handle, offset, plat::kSeekStart) == offset ? fileRead(handle, buffer, count) : int16_t{-1};
}

int16_t file_detail::appendInTwoCalls(FileHandle handle, const void* buffer, uint16_t count, int32_t lowestEnd) {
    const int32_t end = fileSeek(handle, 0, plat::kSeekEnd);
    return end >= 0 && end >= lowestEnd ? fileWrite(handle, buffer, count) : int16_t{-1};
}

void fileClose(FileHandle handle) {
    if (!nameTable.holds(handle)) return;
    const std::string name = nameTable.name(handle);
    nameTable.clear(handle);
    noteShared(handle, nullptr);
    if (plat::files().close(handle) < 0) {
        fileCaptureError();
        keepReason("close", name.c_str());
    }
}

uint8_t fileProbe(const char* path) {
    const int attributes = plat::files().probe(path);
    if (attributes < 0) {
        keepReason("open", path);  // only when something other than absence stood in the way
        return kProbeNoMatch;
    }
    return static_cast<uint8_t>(attributes);
}

const char* fileErrorTextFor(uint16_t code) {
    for (const auto& range : kErrorTexts)
        if (code >= range.first && code <= range.last) return range.text;
    return "unknown error";
}

const char* fileErrorText() { return fileErrorTextFor(errorState.code); }

// Their failures are answers to the callers (a folder that exists, a file already gone).
int fileMakeDir(const char* path) { return plat::files().makeDir(path) < 0 ? (dropReason(), -1) : 0; }
int fileRemoveDir(const char* path) { return plat::files().removeDir(path) < 0 ? (dropReason(), -1) : 0; }
int fileDelete(const char* path) { return plat::files().removeFile(path) < 0 ? (dropReason(), -1) : 0; }

void fileKeepIfInterrupted(FileHandle handle) { plat::files().keepIfInterrupted(handle); }

void fileScratchIfInterrupted(const char* path) { plat::files().scratchIfInterrupted(path); }
