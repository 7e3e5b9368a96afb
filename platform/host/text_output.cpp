#include "platform/host/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "encode/ascii_case.h"
#include "platform/host/posix_process.h"
#include "platform/host/sharing_locks.h"
#include "platform/host/write_all.h"
#include "platform/platform.h"

namespace host {

namespace {

struct DeviceName {
    const char* name;
    ReportDevice device;
};

constexpr DeviceName kDevices[] = {
    {"NUL", ReportDevice::Null},          {"CON", ReportDevice::Console},
    {"PRN", ReportDevice::Printer},       {"LPT1", ReportDevice::Printer},
    {"LPT2", ReportDevice::Printer},      {"LPT3", ReportDevice::Printer},
    {"AUX", ReportDevice::Unavailable},   {"COM1", ReportDevice::Unavailable},
    {"COM2", ReportDevice::Unavailable},  {"COM3", ReportDevice::Unavailable},
    {"COM4", ReportDevice::Unavailable},
};

// Writes "\n" as CR LF, as a DOS text file does.
class CrLfOutput : public plat::TextOutput {
public:
    void write(const char* text, size_t length) override {
        size_t start = 0;
        for (size_t i = 0; i < length; ++i) {
            if (text[i] != '\n') continue;
            emit(text + start, i - start);
            emit("\r\n", 2);
            start = i + 1;
        }
        emit(text + start, length - start);
    }
    virtual void emit(const char* bytes, size_t length) = 0;
};

class FdOutput : public CrLfOutput {
public:
    explicit FdOutput(int fd) : fd_(fd) {}
    ~FdOutput() override { ::close(fd_); }
    // Write errors on the report are ignored.
    void emit(const char* bytes, size_t length) override { writeAll(fd_, bytes, length); }

private:
    int fd_;
};

class NullOutput : public plat::TextOutput {
public:
    void write(const char*, size_t) override {}
};

class ConsoleOutput : public CrLfOutput {
public:
    void emit(const char* bytes, size_t length) override { plat::stream().write(bytes, length); }
};

class SpoolerOutput : public CrLfOutput {
public:
    explicit SpoolerOutput(FILE* pipe) : pipe_(pipe) {}
    ~SpoolerOutput() override { pclose(pipe_); }
    void emit(const char* bytes, size_t length) override { fwrite(bytes, 1, length, pipe_); }

private:
    FILE* pipe_;
};

bool spoolerPresent() { return onSearchPath("lpr"); }

}  // namespace

ReportDevice reportDeviceFor(const char* name) {
    std::string key = asciiUpper(std::string(name));
    if (!key.empty() && key.back() == ':') key.pop_back();
    for (const auto& device : kDevices)
        if (key == device.name) return device.device;
    return ReportDevice::File;
}

plat::TextOutput* HostTextOutput::open(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    switch (reportDeviceFor(name)) {
        case ReportDevice::Null:
            return new NullOutput;
        case ReportDevice::Console:
            return new ConsoleOutput;
        case ReportDevice::Unavailable:
            return nullptr;
        case ReportDevice::Printer: {
            if (!spoolerPresent()) return nullptr;
            FILE* pipe = popen("lpr", "we");
            return pipe ? new SpoolerOutput(pipe) : nullptr;
        }
        case ReportDevice::File:
            break;
    }
    // DOS takes * and ? as wildcards, never as a name it can open.
    if (std::strpbrk(name, "*?") != nullptr) return nullptr;
    // A FIFO is written only when a reader already waits (without one the open fails at once
    // with ENXIO): the report never waits for one.
    int fd = -1;
    do {
        fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    // A file held shut to others (the conversion's own source or target among them) or marked
    // read-only cannot be opened for the report; only then is the file emptied.
    struct stat info {};
    const bool statted = fstat(fd, &info) == 0;
    if (othersHoldLock(fd, kExclusiveByte) || (statted && readOnlyFile(info.st_mode)) ||
        (statted && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // writes to a reader wait as ever
    return new FdOutput(fd);
}

void HostTextOutput::close(plat::TextOutput* output) { delete output; }

}  // namespace host
