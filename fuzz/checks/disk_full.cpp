// The conversions on a disk that fills up: the same input converted once with room to spare and
// once with the room the input's first two bytes give. What the full disk keeps must be the
// start of what the roomy one wrote, and the run must say so in the right words.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"
#include "msgs/convert.h"
#include "platform/fake/fake_keyboard.h"
#include "users/convert.h"

namespace fuzzcheck {

namespace {

constexpr size_t kRoomBytes = 2;
constexpr uint64_t kRoomy = UINT64_MAX;
const std::string kEmptyBaseHeader = std::string(16, '\0') + std::string(112, ' ');
const std::string kHeaderFailed = "Unable to write message base header to (BASE)...\n";

struct Outcome {
    std::string target;
    std::string console;
};

// room: bytes the disk has beyond the source.
Outcome convertUsersWithRoom(const std::vector<uint8_t>& source, uint64_t room) {
    Scenario run;
    run.files.addFile("SRC", source);
    if (room != kRoomy) run.files.setCapacity(source.size() + room);
    run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);  // no report
    convertUsers("SRC;OUT");
    return {run.files.text("OUT"), run.console()};
}

const std::vector<uint8_t>* exportBytes = nullptr;
fake::FakeFileServices* exportFiles = nullptr;
void fakeExportTool(const char*) { exportFiles->addFile("utimsgs.txt", *exportBytes); }

// room: bytes the disk has beyond the export file.
Outcome convertMessagesWithRoom(const std::vector<uint8_t>& exported, uint64_t room) {
    Scenario run;
    exportBytes = &exported;
    exportFiles = &run.files;
    run.files.addDir("WC");
    if (room != kRoomy) run.files.setCapacity(exported.size() + room);
    run.fakeConsole->process.onRun = fakeExportTool;
    convertMessages("WC;1;BASE");
    Outcome outcome{run.files.text("BASE"), run.console()};
    if (run.files.exists("utimsgs.txt")) outcome.console += "[export file left]";
    if (run.files.openHandleCount() != 0) outcome.console += "[handle left open]";
    return outcome;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string checkUsersOnAFullDisk(const uint8_t* data, size_t size) {
    if (size < kRoomBytes) return {};
    const uint64_t room = data[0] | uint64_t{data[1]} << 8;
    const std::vector<uint8_t> source(data + kRoomBytes, data + size);
    const Outcome roomy = convertUsersWithRoom(source, kRoomy);
    const Outcome full = convertUsersWithRoom(source, room);

    Verdict v;
    const size_t kept = std::min<size_t>(roomy.target.size(), room);
    v.require(full.target == roomy.target.substr(0, kept),
              "the full disk kept other bytes than the start of the target");
    if (roomy.target.size() <= room) {
        v.require(full.console == roomy.console, "the run with room enough said something else");
    } else if (room < 400) {
        v.require(full.console == "Unable to add record to (OUT), aborting...\n",
                  "a failed first record was not reported alone: " + full.console);
    } else {
        v.require(full.console.find("\nUnable to add record to (OUT), aborting...\nFinished!\n\n") != std::string::npos,
                  "a failed record was not reported before the end: " + full.console);
    }
    return v.text();
}

std::string checkMessagesOnAFullDisk(const uint8_t* data, size_t size) {
    if (size < kRoomBytes) return {};
    const uint64_t room = data[0] | uint64_t{data[1]} << 8;
    const std::vector<uint8_t> exported(data + kRoomBytes, data + size);
    const Outcome roomy = convertMessagesWithRoom(exported, kRoomy);
    const Outcome full = convertMessagesWithRoom(exported, room);

    Verdict v;
    v.require(endsWith(roomy.console, "\nFinished!\n\n"), "the roomy run did not finish: " + roomy.console);
    if (roomy.target.size() <= room) {
        v.require(full.target == roomy.target, "the run with room enough wrote another base");
        v.require(full.console == roomy.console, "the run with room enough said something else");
        return v.text();
    }
    if (roomy.target.size() == kEmptyBaseHeader.size()) {
        // No message to fail: the header block, with its counts, goes as far as the room lets it,
        // and the run says that it did not go whole.
        v.require(full.target == roomy.target.substr(0, static_cast<size_t>(room)),
                  "a short header block holds other bytes");
        v.require(full.console == roomy.console + kHeaderFailed,
                  "a short header block was not reported: " + full.console);
        return v.text();
    }
    // No counts are stored after a failed message: the header block stays as it was created.
    const size_t kept = static_cast<size_t>(room);
    const std::string expected = (kEmptyBaseHeader + roomy.target.substr(kEmptyBaseHeader.size())).substr(0, kept);
    v.require(full.target == expected, "the full disk kept other bytes than the start of the base");
    // A header block that had no room even as created cannot be written back whole either.
    const std::string told = "\n\nUnable to write message...\n" + (kept < kEmptyBaseHeader.size() ? kHeaderFailed : "");
    v.require(endsWith(full.console, told), "the failed message was not reported: " + full.console);
    return v.text();
}

}  // namespace fuzzcheck
