// The fake platform for one checked run: files, console, keyboard, process and report device,
// installed for the life of the object, over a file layer as a program starts it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_directories.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"
#include "tests/support/fake_console.h"

namespace fuzzcheck {

// The report device: keeps what was written to each name opened.
class RecordingOutput : public plat::TextOutputServices {
public:
    plat::TextOutput* open(const char* name, plat::OutputTrouble& trouble) override;
    bool close(plat::TextOutput* output, plat::OutputTrouble& trouble) override;

    std::vector<std::string> opened;
    std::string written;
    int open_ = 0;  // outputs not yet closed
};

class Scenario {
public:
    Scenario();
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::string& console() const { return fakeConsole->stream.text; }
    // Turns the conversion log on; "" when it holds only plain lines, else what is wrong with it.
    void logOn();
    std::string logProblem() const;

    fake::FakeFileServices files;
    fake::FakeLogFile log;
    RecordingOutput report;
    std::unique_ptr<fake::FakeConsole> fakeConsole;

private:
    plat::Services saved_;
};

// Accumulates the first failed property.
class Verdict {
public:
    bool require(bool holds, const std::string& what) {
        if (!holds && failure_.empty()) failure_ = what;
        return holds;
    }
    bool failed() const { return !failure_.empty(); }
    const std::string& text() const { return failure_; }

private:
    std::string failure_;
};

bool hasLowerCase(const uint8_t* bytes, size_t width);
std::string bytesOf(const std::vector<uint8_t>& v, size_t offset, size_t width);

}  // namespace fuzzcheck
