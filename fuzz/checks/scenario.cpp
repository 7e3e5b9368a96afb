/*
 * Runs each check on fake platform services and puts the earlier ones back afterwards. The
 * constructor saves the services in force, installs the fakes and then resets the file layer, the
 * log and the path setting, which would otherwise carry over from one run to the next in the same
 * process. The remaining functions judge the log, look at record bytes and find a check by its
 * name.
 */
#include "fuzz/checks/scenario.h"
#include "fuzz/checks/checks.h"

#include "fileio/dospath.h"
#include "fileio/file.h"
#include "run/convlog.h"

namespace fuzzcheck {

namespace {

struct RecordedOutput : plat::TextOutput {
    std::string* into = nullptr;
    void write(const char* text, size_t length) override { into->append(text, length); }
};

}  // namespace

// All outputs append to the one written string, so text from two opens would run together; opened
// tells how many there were and in what order. The output handed back lives until close deletes
// it.
plat::TextOutput* RecordingOutput::open(const char* name, plat::OutputTrouble&) {
    opened.emplace_back(name);
    auto* output = new RecordedOutput;
    output->into = &written;
    ++open_;
    return output;
}

bool RecordingOutput::close(plat::TextOutput* output, plat::OutputTrouble&) {
    --open_;
    delete output;
    return true;
}

Scenario::Scenario() : saved_(plat::services()) {
    plat::Services s;
    s.files = &files;
    s.textOutput = &report;
    s.logFile = &log;
    plat::install(s);
    fakeConsole = std::make_unique<fake::FakeConsole>();
    fakeConsole->stream.video = &fakeConsole->video;
    // As a program starts: the file layer's records empty, paths as typed and no conversion
    // log, whatever an earlier run in this process left.
    fileRestart();
    convlogSet(nullptr);
    dosPathsSet(DriveMap{});
}

Scenario::~Scenario() {
    convlogSet(nullptr);
    // The fake console goes while the fakes are still installed, in the reverse of the order in
    // the constructor.
    fakeConsole.reset();
    plat::install(saved_);
}

constexpr const char* kLogName = "conv.log";

void Scenario::logOn() { convlogSet(kLogName); }

// Plain ASCII lines, each stamped with the date and time: whatever bytes the input had.
std::string Scenario::logProblem() const {
    if (!log.warnings.empty()) return "the log warned: " + log.warnings.front();
    const auto it = log.files.find(kLogName);
    if (it == log.files.end() || it->second.empty()) return "nothing was logged";
    const std::string& text = it->second;
    // With a line end known to be last, the find below always meets one, and end never becomes
    // npos.
    if (text.back() != '\n') return "the log does not end with a line end";
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        for (const char c : line)
            if (c < 0x20 || c > 0x7E) return "a log line holds a byte that is no plain text: " + line;
        // The stamp takes 20 characters, as in "2001-02-03 04:05:06 ". Only the separators are
        // looked at, not the digits between them, and the length test comes first so that the
        // indexes stay inside the line.
        if (line.size() < 20 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' ||
            line[16] != ':' || line[19] != ' ')
            return "a log line without its time stamp: " + line;
        start = end + 1;
    }
    return {};
}

bool hasLowerCase(const uint8_t* bytes, size_t width) {
    for (size_t i = 0; i < width; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z') return true;
    return false;
}

std::string bytesOf(const std::vector<uint8_t>& v, size_t offset, size_t width) {
    if (offset >= v.size()) return {};
    // Compared by subtraction, so a huge width cannot wrap round. Of 400 bytes, offset 395 with
    // width 25 gives the last 5.
    if (width > v.size() - offset) width = v.size() - offset;
    return std::string(v.begin() + static_cast<long>(offset), v.begin() + static_cast<long>(offset + width));
}

Check checkNamed(const std::string& name) {
    if (name == "users") return checkUserConversion;
    if (name == "msgs") return checkMessageConversion;
    if (name == "textreader") return checkTextReader;
    if (name == "append") return checkAppendTrim;
    if (name == "users_full") return checkUsersOnAFullDisk;
    if (name == "msgs_full") return checkMessagesOnAFullDisk;
    if (name == "inspect_wcusers") return checkInspectWcUsers;
    if (name == "inspect_wcexport") return checkInspectWcExport;
    if (name == "inspect_cvnusers") return checkInspectCvnUsers;
    if (name == "inspect_cvnmsgs") return checkInspectCvnMsgs;
    // An unknown name gives null, and a fuzz entry that calls the result directly needs its name
    // spelled exactly as above.
    return nullptr;
}

}  // namespace fuzzcheck
