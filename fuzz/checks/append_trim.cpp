// Opening a file of any contents for appending text: the end-of-file mark trimmed.
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"

namespace fuzzcheck {

namespace {

constexpr const char* kName = "append.txt";
constexpr size_t kWindow = 256;

// Where the kept text ends. Only the last window of 256 bytes is looked at; its first mark cuts
// the file there, unless the mark opens the window, which then moves 256 bytes back.
size_t keptLength(const std::vector<uint8_t>& file) {
    size_t end = file.size();
    while (end > 0) {
        const size_t start = end > kWindow ? end - kWindow : 0;
        size_t mark = start;
        while (mark < end && file[mark] != plat::kEndOfFileMark) ++mark;
        if (mark == end) return end;
        if (mark > start) return mark;
        end = start;
    }
    return 0;
}

}  // namespace

std::string checkAppendTrim(const uint8_t* data, size_t size) {
    Scenario run;
    const std::vector<uint8_t> file(data, data + size);
    if (size > 0) run.files.addFile(kName, file);

    Verdict v;
    const FileHandle handle = fileOpenAppend(kName, plat::kModeReadWriteDenyAll);
    if (!v.require(handle >= 0, "no handle")) return v.text();
    const size_t kept = keptLength(file);
    const std::vector<uint8_t> expected(file.begin(), file.begin() + static_cast<long>(kept));
    v.require(run.files.bytes(kName) == expected,
              "kept " + std::to_string(run.files.bytes(kName).size()) + " bytes, expected " + std::to_string(kept));
    v.require(run.files.positionOf(handle) == static_cast<int64_t>(kept), "not positioned at the end of the text");
    v.require(fileWrite(handle, "+", 1) == 1, "the next write failed");
    std::vector<uint8_t> appended = expected;
    appended.push_back('+');
    v.require(run.files.bytes(kName) == appended, "the next write does not add to the text");
    fileClose(handle);
    v.require(run.files.openHandleCount() == 0, "the file was left open");
    return v.text();
}

}  // namespace fuzzcheck
