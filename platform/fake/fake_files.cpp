/*
 * Simulates a file system in memory, with open modes, sharing rules, a capacity and faults ordered
 * by the test. An operation first asks inject() whether a fault strikes, then makes its own
 * checks, changes the tables and logs its outcome through record(). fail() keeps the error and
 * yields the -1 that gets logged. Handles lead to OpenFile objects with path, mode and position,
 * while the contents stay in files_ under the path, so two handles on one file see each other's
 * writes. Holds are opens without a handle that count for sharing.
 */
#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstring>

#include "platform/fake/fake_clock.h"
#include "platform/platform.h"

namespace fake {

namespace {

// What a create hands back.
constexpr uint8_t kCreateMode = plat::makeOpenMode(plat::kAccessReadWrite, plat::kSharingCompat);
// A device fault whose handler keeps answering retry is repeated this often, then failed,
// so that a test with an endless fault cannot hang.
constexpr int kMaxDeviceRepeats = 1000;

bool reads(uint8_t mode) {
    const uint8_t access = plat::modeAccess(mode);
    return access == plat::kAccessRead || access == plat::kAccessReadWrite;
}
bool writes(uint8_t mode) {
    const uint8_t access = plat::modeAccess(mode);
    return access == plat::kAccessWrite || access == plat::kAccessReadWrite;
}

// True when a holder's sharing mode keeps out an opener with the given access.
// Compatibility mode (0) and deny none (4) keep nobody out.
bool denies(uint8_t holder, uint8_t opener) {
    // Only the holder's demands are judged here. A deny-write holder lets in a reader but keeps
    // out a read-write opener; the opener's own demands need a second call with the arguments
    // swapped.
    switch (plat::modeSharing(holder)) {
    case plat::kSharingDenyAll: return true;
    case plat::kSharingDenyWrite: return writes(opener);
    case plat::kSharingDenyRead: return reads(opener);
    default: return false;
    }
}

std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return "";
    return path.substr(0, slash);
}

}  // namespace

Fault failWith(FileOp op, plat::ExtendedError error, int times) {
    Fault f;
    f.op = op;
    f.error = error;
    f.times = times;
    return f;
}

Fault failPath(FileOp op, const std::string& path, plat::ExtendedError error, int times) {
    Fault f = failWith(op, error, times);
    f.path = path;
    return f;
}

Fault failNth(FileOp op, int nth, plat::ExtendedError error) {
    Fault f = failWith(op, error, 1);
    // With nth 3, skip is 2: two matching calls pass, the third fails and, as times is 1, the
    // fourth passes again. Counting starts when the fault is added.
    f.skip = nth - 1;
    return f;
}

Fault deviceFault(FileOp op, uint8_t deviceError, bool retryAllowed, int times) {
    Fault f;
    f.op = op;
    f.kind = FaultKind::Device;
    f.deviceError = deviceError;
    f.deviceFlags = retryAllowed ? plat::kCriticalRetryAllowed : 0;
    f.times = times;
    return f;
}

Fault shortTransfer(FileOp op, uint32_t fitBytes, int times) {
    Fault f;
    f.op = op;
    f.kind = FaultKind::Short;
    // An upper limit: inject() takes the smaller of this and the requested count, so a call asking
    // for less is not shortened.
    f.fitBytes = fitBytes;
    f.times = times;
    return f;
}

FakeFileServices::FakeFileServices() = default;

void FakeFileServices::addFile(const std::string& path, const std::vector<uint8_t>& bytes, uint8_t attributes) {
    // Replaces a file already there, contents and attributes both. Open handles find the data by
    // path, so they see the new contents but keep their position, which may then lie past the end.
    files_[path] = Entry{bytes, attributes};
}

void FakeFileServices::addFile(const std::string& path, const std::string& text, uint8_t attributes) {
    addFile(path, std::vector<uint8_t>(text.begin(), text.end()), attributes);
}

void FakeFileServices::addDir(const std::string& path) { dirs_.insert(path); }

void FakeFileServices::setAttributes(const std::string& path, uint8_t attributes) {
    auto it = files_.find(path);
    if (it != files_.end()) it->second.attributes = attributes;
}

bool FakeFileServices::exists(const std::string& path) const { return files_.count(path) || dirs_.count(path); }

// A missing file and an empty one both give an empty vector. exists() tells them apart, though it
// also answers true for directories.
std::vector<uint8_t> FakeFileServices::bytes(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? std::vector<uint8_t>{} : it->second.data;
}

std::string FakeFileServices::text(const std::string& path) const {
    std::vector<uint8_t> data = bytes(path);
    return std::string(data.begin(), data.end());
}

void FakeFileServices::setCapacity(uint64_t bytes) { capacity_ = bytes; }

void FakeFileServices::setFirstHandle(int handle) { firstHandle_ = handle; }

// Makes no sharing check, so a hold can be placed beside opens it conflicts with. The id comes
// from its own counter and is not a handle. Until release(), the hold stops create() from
// replacing the file and removeFile() from removing it.
int FakeFileServices::holdOpen(const std::string& path, uint8_t mode) {
    if (!files_.count(path)) return -1;
    int id = nextHoldId_++;
    holds_[id] = std::make_shared<OpenFile>(OpenFile{path, mode, 0});
    return id;
}

void FakeFileServices::release(int holdId) { holds_.erase(holdId); }

void FakeFileServices::addFault(const Fault& fault) { faults_.push_back(ActiveFault{fault, 0, 0}); }

void FakeFileServices::clearFaults() { faults_.clear(); }

void FakeFileServices::setClock(FakeClock* clock) { clock_ = clock; }

uint32_t FakeFileServices::timeOfDay() const {
    // now() reads without side effects. The installed clock below is asked through timeOfDay(),
    // which on a FakeClock counts a read and moves the time by stepPerRead.
    if (clock_) return clock_->now();
    plat::Clock* clock = plat::services().clock;
    // Without a clock the time stays 0, so a fault with an untilTime does not expire.
    if (!clock) return 0;
    uint8_t h = 0, m = 0, s = 0, hs = 0;
    clock->timeOfDay(h, m, s, hs);
    return ((h * 60u + m) * 60u + s) * 100u + hs;
}

int FakeFileServices::callCount(FileOp op) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [op](const FileCall& c) { return op == FileOp::Any || c.op == op; }));
}

bool FakeFileServices::isOpen(int handle) const { return handles_.count(handle) != 0; }

int FakeFileServices::openHandleCount() const { return static_cast<int>(handles_.size()); }

uint8_t FakeFileServices::modeOf(int handle) const {
    OpenFile* f = openFile(handle);
    return f ? f->mode : 0;
}

std::string FakeFileServices::pathOf(int handle) const {
    OpenFile* f = openFile(handle);
    return f ? f->path : std::string();
}

int64_t FakeFileServices::positionOf(int handle) const {
    OpenFile* f = openFile(handle);
    // -1 cannot be mistaken for a position, since seek() refuses results below zero.
    return f ? f->position : -1;
}

FakeFileServices::OpenFile* FakeFileServices::openFile(int handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second.get();
}

// Decides the fate of one operation. None lets it run; Failed means lastError_ is set and the
// caller must log -1; Short means count has been lowered. Callers test only for Failed, because a
// short transfer takes effect through count alone. The first matching fault that is not used up
// wins, in the order of adding.
FakeFileServices::Injected FakeFileServices::inject(FileOp op, const std::string& path, int handle, uint32_t& count) {
    for (int repeat = 0;; ++repeat) {
        ActiveFault* hit = nullptr;
        for (ActiveFault& active : faults_) {
            const Fault& f = active.fault;
            if (f.op != FileOp::Any && f.op != op) continue;
            if (!f.path.empty() && f.path != path) continue;
            if (f.handle != -1 && f.handle != handle) continue;
            if (f.untilTime != 0 && timeOfDay() >= f.untilTime) continue;
            // Counted after the filters, so skip and times refer to matching calls only: with skip
            // 1 and times 2, the first passes, the second and third fail, the fourth passes. Once
            // a fault strikes, the search ends, and those behind it do not count the call.
            ++active.seen;
            if (active.seen <= f.skip) continue;
            if (f.times != kForever && active.failed >= f.times) continue;
            ++active.failed;
            hit = &active;
            break;
        }
        if (!hit) return Injected::None;
        const Fault& f = hit->fault;
        if (!f.reason.empty()) reason_ = f.reason;
        switch (f.kind) {
        case FaultKind::Error: fail(f.error); return Injected::Failed;
        case FaultKind::Short:
            if (op != FileOp::Read && op != FileOp::Write) return Injected::None;
            count = std::min(count, f.fitBytes);
            return Injected::Short;
        case FaultKind::Device: {
            plat::CriticalAnswer answer = plat::CriticalAnswer::Fail;
            // With no handler installed the answer stays Fail.
            if (critical_ && repeat < kMaxDeviceRepeats) answer = critical_(f.deviceError, f.deviceFlags);
            // Goes back to the outer loop, which searches the faults afresh, so each repeat uses
            // up one of times. With times 2 and a handler that keeps answering Retry, the handler
            // is asked twice; the third round finds no fault and the operation goes ahead.
            if (answer == plat::CriticalAnswer::Retry) continue;  // the operation is repeated
            fail(plat::kErrCriticalFail);
            return Injected::Failed;
        }
        }
        return Injected::None;
    }
}

bool FakeFileServices::takeReason(std::string& text) {
    if (reason_.empty()) return false;
    // The swap hands the text over and clear() drops what the caller's string held before, so a
    // reason is given out once. A reason not yet taken is overwritten by the next fault that
    // carries one.
    text.swap(reason_);
    reason_.clear();
    return true;
}

// Returns -1 so that done(fail(...)) sets the error and logs the failure in one step. Successful
// operations do not reset lastError_, so it says something only after a failure.
int64_t FakeFileServices::fail(const plat::ExtendedError& error) {
    lastError_ = error;
    return -1;
}

int64_t FakeFileServices::record(FileOp op, const std::string& path, int handle, uint32_t count, uint8_t mode,
                                 int64_t result) {
    // Logged when the result is known, so the seek() made inside readAt() stands before its read
    // in the list.
    calls_.push_back(FileCall{op, path, handle, count, mode, result});
    return result;
}

bool FakeFileServices::parentExists(const std::string& path) const {
    std::string parent = parentOf(path);
    if (parent.empty() || parent.back() == ':') return true;  // current directory or a drive's root
    // addDir() enters just the path it is given, not the directories above it, so each parent used
    // by a create needs its own entry.
    return dirs_.count(parent) != 0;
}

bool FakeFileServices::sharingAllows(const std::string& path, uint8_t mode) const {
    auto conflicts = [&](const std::map<int, std::shared_ptr<OpenFile>>& opens) {
        for (const auto& [id, open] : opens) {
            if (open->path != path) continue;
            // Both directions count. If the file is open for writing under deny none, a new opener
            // asking for deny write passes the first test and is refused by the second.
            if (denies(open->mode, mode) || denies(mode, open->mode)) return true;
        }
        return false;
    };
    return !conflicts(handles_) && !conflicts(holds_);
}

int FakeFileServices::freeHandle() const {
    int handle = firstHandle_;
    while (handles_.count(handle)) ++handle;
    // The lowest free number from firstHandle_ up, so the number of a closed handle can be given
    // out again.
    return handle;
}

uint64_t FakeFileServices::totalBytes() const {
    uint64_t total = 0;
    for (const auto& [path, entry] : files_) total += entry.data.size();
    return total;
}

int FakeFileServices::open(const char* path, uint8_t mode) {
    std::string p = path;
    uint32_t none = 0;
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Open, p, -1, 0, mode, result)); };
    // The fault comes before the real checks, so a test can choose the error even for a file that
    // does not exist. none is there only because inject() needs a count it may lower.
    if (inject(FileOp::Open, p, -1, none) == Injected::Failed) return done(-1);
    if (dirs_.count(p)) return done(fail(plat::kErrAccessDenied));
    auto it = files_.find(p);
    if (it == files_.end()) return done(fail(parentExists(p) ? plat::kErrFileNotFound : plat::kErrPathNotFound));
    if (writes(mode) && (it->second.attributes & plat::kAttrReadOnly)) return done(fail(plat::kErrAccessDenied));
    if (!sharingAllows(p, mode)) return done(fail(plat::kErrSharingViolation));
    int handle = freeHandle();
    handles_[handle] = std::make_shared<OpenFile>(OpenFile{p, mode, 0});
    return done(handle);
}

int FakeFileServices::create(const char* path, uint8_t attributes) {
    std::string p = path;
    uint32_t none = 0;
    // The attributes are logged in the field that holds the mode for open().
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Create, p, -1, 0, attributes, result)); };
    if (inject(FileOp::Create, p, -1, none) == Injected::Failed) return done(-1);
    if (dirs_.count(p)) return done(fail(plat::kErrAccessDenied));
    if (!parentExists(p)) return done(fail(plat::kErrPathNotFound));
    auto it = files_.find(p);
    if (it != files_.end()) {
        if (it->second.attributes & plat::kAttrReadOnly) return done(fail(plat::kErrAccessDenied));
        // Any open or hold blocks the replacement, whatever its sharing mode, unlike in open(),
        // where sharingAllows() weighs the modes.
        bool held = std::any_of(handles_.begin(), handles_.end(), [&](const auto& h) { return h.second->path == p; }) ||
                    std::any_of(holds_.begin(), holds_.end(), [&](const auto& h) { return h.second->path == p; });
        if (held) return done(fail(plat::kErrSharingViolation));
    }
    // An existing file is emptied and its attributes are replaced. The directory bit is dropped
    // and the archive bit is set. A read-only attribute does not bind the handle returned below,
    // because write() looks at the handle's mode; it is a later open() for writing that is
    // refused.
    files_[p] = Entry{{}, static_cast<uint8_t>((attributes & ~plat::kAttrDirectory) | plat::kAttrArchive)};
    created_.push_back(p);
    int handle = freeHandle();
    handles_[handle] = std::make_shared<OpenFile>(OpenFile{p, kCreateMode, 0});
    return done(handle);
}

int FakeFileServices::createNew(const char* path, uint8_t mode, const char* shownName) {
    std::string p = path;
    uint32_t none = 0;
    // Logged as Create, so callCount() and faults for that operation cover create() and
    // createNew() alike.
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Create, p, -1, 0, mode, result)); };
    if (inject(FileOp::Create, p, -1, none) == Injected::Failed) return done(-1);
    if (exists(p)) return done(fail(plat::kErrFileExists));
    if (!parentExists(p)) return done(fail(kErrPathNotFound));
    files_[p] = Entry{};
    created_.push_back(p);
    int handle = freeHandle();
    handles_[handle] = std::make_shared<OpenFile>(OpenFile{p, mode, 0});
    // The entry stays until close() or keepIfInterrupted() erases it. A handle made by dup() gets
    // none of its own.
    interruptGuards_[handle] = shownName;
    return done(handle);
}

int32_t FakeFileServices::read(int handle, void* buffer, uint32_t count) {
    return readInto(handle, buffer, count, nullptr);
}

int32_t FakeFileServices::readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes) {
    // Set before anything can fail: bytes points at buffer unless readInto() redirects it.
    bytes = static_cast<const uint8_t*>(buffer);
    // The seek is logged as a call of its own and can be hit by a Seek fault, in which case no
    // read follows.
    if (seek(handle, offset, plat::kSeekStart) < 0) return plat::kMoveFailed;
    return readInto(handle, buffer, count, &bytes);
}

// A read; with bytes, one of the whole count is not copied but pointed at in the file.
int32_t FakeFileServices::readInto(int handle, void* buffer, uint32_t count, const uint8_t** bytes) {
    OpenFile* f = openFile(handle);
    std::string p = f ? f->path : std::string();
    auto done = [&](int64_t result) { return static_cast<int32_t>(record(FileOp::Read, p, handle, count, 0, result)); };
    uint32_t allowed = count;
    if (inject(FileOp::Read, p, handle, allowed) == Injected::Failed) return done(-1);
    if (!f) return done(fail(plat::kErrBadHandle));
    if (!reads(f->mode)) return done(fail(plat::kErrAccessDenied));
    const std::vector<uint8_t>& data = files_[f->path].data;
    int64_t size = static_cast<int64_t>(data.size());
    // In a file of 10 bytes, position 8 and count 4 give min(4, 2) = 2. Position 12 gives -2,
    // raised to 0, so a read past the end returns 0 and is not an error.
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(allowed, size - f->position));
    // Compared with the caller's count, not with allowed, so a read cut short by a fault or the
    // end of the file is copied to buffer. The pointer leads into the file's own vector and must
    // not be used after the file is written, replaced or removed.
    if (bytes != nullptr && n > 0 && n == count)
        *bytes = data.data() + f->position;
    else if (n > 0)
        std::memcpy(buffer, data.data() + f->position, static_cast<size_t>(n));
    f->position += n;
    return done(n);
}

int32_t FakeFileServices::write(int handle, const void* buffer, uint32_t count) {
    OpenFile* f = openFile(handle);
    std::string p = f ? f->path : std::string();
    auto done = [&](int64_t result) {
        return static_cast<int32_t>(record(FileOp::Write, p, handle, count, 0, result));
    };
    uint32_t allowed = count;
    if (inject(FileOp::Write, p, handle, allowed) == Injected::Failed) return done(-1);
    if (!f) return done(fail(plat::kErrBadHandle));
    if (!writes(f->mode)) return done(fail(plat::kErrAccessDenied));
    std::vector<uint8_t>& data = files_[f->path].data;
    uint64_t pos = static_cast<uint64_t>(f->position);
    // Tests the requested count, not allowed, so a short fault with fitBytes 0 writes nothing and
    // does not cut the file. At position 4, a file of 10 bytes shrinks to 4 and one of 2 bytes
    // grows to 4 with zeros.
    if (count == 0) {  // sets the end of the file here
        data.resize(pos);
        return done(0);
    }
    uint64_t used = totalBytes();
    uint64_t room = capacity_ > used ? capacity_ - used : 0;
    uint64_t maxEnd = data.size() + room;  // the file may grow by what is free
    // With 100 bytes in the file, 20 free, position 110 and 20 bytes to write, maxEnd is 120, end
    // is min(130, 120) = 120 and n is 10. A full disk thus shows as a short or zero count, with
    // lastError_ unchanged. Overwriting inside the file needs no free space.
    uint64_t end = std::min<uint64_t>(pos + allowed, maxEnd);
    uint64_t n = end > pos ? end - pos : 0;
    if (n > 0) {
        // Must come before the copy, as resizing may move the data. When the position lies past
        // the old end, the gap is filled with zeros.
        if (data.size() < end) data.resize(end);
        std::memcpy(data.data() + pos, buffer, n);
    }
    f->position += static_cast<int64_t>(n);
    return done(static_cast<int64_t>(n));
}

int64_t FakeFileServices::seek(int handle, int64_t offset, int whence) {
    OpenFile* f = openFile(handle);
    std::string p = f ? f->path : std::string();
    auto done = [&](int64_t result) { return record(FileOp::Seek, p, handle, 0, 0, result); };
    uint32_t none = 0;
    if (inject(FileOp::Seek, p, handle, none) == Injected::Failed) return done(-1);
    if (!f) return done(fail(plat::kErrBadHandle));
    // An unknown whence takes the end of the file as its base here and is turned down by the next
    // test, before the position changes.
    int64_t base = whence == plat::kSeekStart     ? 0
                   : whence == plat::kSeekCurrent ? f->position
                                                  : static_cast<int64_t>(files_[f->path].data.size());
    if (whence < plat::kSeekStart || whence > plat::kSeekEnd || base + offset < 0)
        return done(fail(plat::kErrAccessDenied));
    // May lie past the end: a read there returns 0, and a write fills the gap.
    f->position = base + offset;
    return done(f->position);
}

int FakeFileServices::close(int handle) {
    std::string p = pathOf(handle);
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Close, p, handle, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::Close, p, handle, none) == Injected::Failed) return done(-1);
    // An injected failure returns before this, so the handle stays open and can be closed again.
    // Erasing drops one reference; the OpenFile lives on while a duplicate uses it.
    if (!handles_.erase(handle)) return done(fail(plat::kErrBadHandle));
    interruptGuards_.erase(handle);
    return done(0);
}

// Writes reach files_ at once, so nothing is waiting to be flushed; the call is only checked,
// faulted and logged.
int FakeFileServices::flush(int handle) {
    std::string p = pathOf(handle);
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Flush, p, handle, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::Flush, p, handle, none) == Injected::Failed) return done(-1);
    if (!isOpen(handle)) return done(fail(kErrBadHandle));
    return done(0);
}

void FakeFileServices::noteConverted(int handle) {
    // Keeps the path, since the handle number may belong to another file after close().
    if (isOpen(handle)) converted_.push_back(pathOf(handle));
}

void FakeFileServices::keepIfInterrupted(int handle) { interruptGuards_.erase(handle); }

int FakeFileServices::dup(int handle) {
    std::string p = pathOf(handle);
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Dup, p, handle, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::Dup, p, handle, none) == Injected::Failed) return done(-1);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return done(fail(plat::kErrBadHandle));
    int copy = freeHandle();
    // Shares the OpenFile instead of copying it, so moving the position through one handle moves
    // it for the other. The file counts as open until the last of them is closed.
    handles_[copy] = it->second;
    return done(copy);
}

int FakeFileServices::probe(const char* path) {
    std::string p = path;
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::Probe, p, -1, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::Probe, p, -1, none) == Injected::Failed) return done(-1);
    if (dirs_.count(p)) return done(plat::kAttrDirectory);
    auto it = files_.find(p);
    // A missing path is logged as -1 without going through fail(), so lastError_ keeps its earlier
    // value.
    return done(it == files_.end() ? -1 : it->second.attributes);
}

int FakeFileServices::makeDir(const char* path) {
    std::string p = path;
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::MakeDir, p, -1, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::MakeDir, p, -1, none) == Injected::Failed) return done(-1);
    if (exists(p)) return done(fail(plat::kErrAccessDenied));
    if (!parentExists(p)) return done(fail(plat::kErrPathNotFound));
    dirs_.insert(p);
    created_.push_back(p);
    return done(0);
}

int FakeFileServices::removeDir(const char* path) {
    std::string p = path;
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::RemoveDir, p, -1, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::RemoveDir, p, -1, none) == Injected::Failed) return done(-1);
    if (!dirs_.count(p)) return done(fail(plat::kErrPathNotFound));
    // Looks for direct children only. With C:\A\B\X.TXT present, C:\A is kept by the entry for
    // C:\A\B, not by the file.
    bool occupied = std::any_of(files_.begin(), files_.end(), [&](const auto& e) { return parentOf(e.first) == p; }) ||
                    std::any_of(dirs_.begin(), dirs_.end(), [&](const std::string& d) { return parentOf(d) == p; });
    if (occupied) return done(fail(plat::kErrAccessDenied));
    dirs_.erase(p);
    removed_.push_back(p);
    return done(0);
}

int FakeFileServices::removeFile(const char* path) {
    std::string p = path;
    auto done = [&](int64_t result) { return static_cast<int>(record(FileOp::RemoveFile, p, -1, 0, 0, result)); };
    uint32_t none = 0;
    if (inject(FileOp::RemoveFile, p, -1, none) == Injected::Failed) return done(-1);
    if (dirs_.count(p)) return done(fail(plat::kErrAccessDenied));
    auto it = files_.find(p);
    if (it == files_.end()) return done(fail(parentExists(p) ? plat::kErrFileNotFound : plat::kErrPathNotFound));
    if (it->second.attributes & plat::kAttrReadOnly) return done(fail(plat::kErrAccessDenied));
    // Refused under any sharing mode, as in create(). This also means an open handle's path keeps
    // its entry in files_, which read, write and seek look up with operator[]; a missing entry
    // would be created empty there.
    bool held = std::any_of(handles_.begin(), handles_.end(), [&](const auto& h) { return h.second->path == p; }) ||
                std::any_of(holds_.begin(), holds_.end(), [&](const auto& h) { return h.second->path == p; });
    if (held) return done(fail(plat::kErrSharingViolation));
    files_.erase(it);
    removed_.push_back(p);
    return done(0);
}

plat::CriticalErrorHandler FakeFileServices::setCriticalErrorHandler(plat::CriticalErrorHandler handler) {
    plat::CriticalErrorHandler previous = critical_;
    critical_ = handler;
    // Handed back so that the caller can install the old handler again later.
    return previous;
}

}  // namespace fake
