#include "fuzz/checks/scenario.h"
#include "fuzz/checks/checks.h"

#include "fileio/file.h"
#include "users/profiles.h"

namespace fuzzcheck {

namespace {

struct RecordedOutput : plat::TextOutput {
    std::string* into = nullptr;
    void write(const char* text, size_t length) override { into->append(text, length); }
};

}  // namespace

plat::TextOutput* RecordingOutput::open(const char* name) {
    opened.emplace_back(name);
    auto* output = new RecordedOutput;
    output->into = &written;
    ++open_;
    return output;
}

void RecordingOutput::close(plat::TextOutput* output) {
    --open_;
    delete output;
}

Scenario::Scenario() : saved_(plat::services()) {
    plat::Services s;
    s.files = &files;
    s.textOutput = &report;
    plat::install(s);
    fakeConsole = std::make_unique<fake::FakeConsole>();
    fakeConsole->stream.video = &fakeConsole->video;
    fileErrorState() = FileErrorState{};
    criticalErrorRecord() = CriticalErrorRecord{};
    clearProfiles();
}

Scenario::~Scenario() {
    clearProfiles();
    fakeConsole.reset();
    plat::install(saved_);
}

bool hasLowerCase(const uint8_t* bytes, size_t width) {
    for (size_t i = 0; i < width; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z') return true;
    return false;
}

std::string bytesOf(const std::vector<uint8_t>& v, size_t offset, size_t width) {
    if (offset >= v.size()) return {};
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
    return nullptr;
}

}  // namespace fuzzcheck
