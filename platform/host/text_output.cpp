#include "platform/host/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "encode/ascii_case.h"
#include "platform/host/converted_files.h"
#include "platform/host/posix_files.h"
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
    {"NUL", ReportDevice::Null},         {"CON", ReportDevice::Console},      {"PRN", ReportDevice::Printer},
    {"LPT1", ReportDevice::Printer},     {"LPT2", ReportDevice::Printer},     {"LPT3", ReportDevice::Printer},
    {"AUX", ReportDevice::Unavailable},  {"COM1", ReportDevice::Unavailable}, {"COM2", ReportDevice::Unavailable},
    {"COM3", ReportDevice::Unavailable}, {"COM4", ReportDevice::Unavailable},
};

// Writes "\n" as CR LF, as a DOS text file does. The first failure stops the writing and is
// kept for the close, which tells it.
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
    // Puts what was written where it goes; false with the reason when some of it did not.
    virtual bool finish(std::string& reason) {
        reason = failure_;
        return failure_.empty();
    }

protected:
    void failed(const std::string& reason) {
        if (failure_.empty()) failure_ = reason;
    }
    bool hasFailed() const { return !failure_.empty(); }

private:
    std::string failure_;
};

class FdOutput : public CrLfOutput {
public:
    // newFolder: the folder of a file this open made, whose entry goes to disk too ("" none).
    FdOutput(int fd, bool regular, std::string newFolder)
        : fd_(fd), regular_(regular), newFolder_(std::move(newFolder)) {}
    ~FdOutput() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void emit(const char* bytes, size_t length) override {
        if (!hasFailed() && !writeAll(fd_, bytes, length)) failed(std::strerror(errno));
    }
    // A file goes to stable storage, with the folder entry of a new one; a device has none
    // (EINVAL), and what it was handed has gone.
    bool finish(std::string& reason) override {
        if (!hasFailed() && regular_) {
            if (!syncDescriptor(fd_)) failed(std::strerror(errno));
            if (!hasFailed() && !newFolder_.empty()) {
                if (const int error = syncFolder(newFolder_); error != 0) failed(std::strerror(error));
            }
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) failed(std::strerror(errno));
        return CrLfOutput::finish(reason);
    }

private:
    static bool syncDescriptor(int fd) {
        while (fsync(fd) != 0) {
            if (errno == EINVAL) return true;
            if (errno != EINTR) return false;
        }
        return true;
    }

    int fd_;
    bool regular_;
    std::string newFolder_;
};

class NullOutput : public CrLfOutput {
public:
    void emit(const char*, size_t) override {}
};

class ConsoleOutput : public CrLfOutput {
public:
    void emit(const char* bytes, size_t length) override { plat::stream().write(bytes, length); }
};

class SpoolerOutput : public CrLfOutput {
public:
    explicit SpoolerOutput(FILE* pipe) : pipe_(pipe) {}
    ~SpoolerOutput() override {
        if (pipe_ != nullptr) pclose(pipe_);
    }
    void emit(const char* bytes, size_t length) override {
        if (!hasFailed() && fwrite(bytes, 1, length, pipe_) != length) failed(std::strerror(errno));
    }
    // The report has gone once the spooler has taken all of it and said so.
    bool finish(std::string& reason) override {
        if (fflush(pipe_) != 0) failed(std::strerror(errno));
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        if (status == -1)
            failed(std::strerror(errno));
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed("the print spooler (lpr) failed with status " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
        return CrLfOutput::finish(reason);
    }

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

namespace {

constexpr const char* kReasonNoSerial = "no serial device on this host";
constexpr const char* kReasonNoSpooler = "no print spooler (lpr) on this host";
constexpr const char* kReasonWildcards = "a name with wildcards names no file";

// The file itself: made new where nothing is, else the existing one opened without a change,
// so that what it is can be looked at before anything is emptied. A FIFO is written only when
// a reader already waits (without one the open fails at once with ENXIO): the report never
// waits for one. made: the open created the file.
int openReportFile(const char* name, bool& made) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (;;) {
        made = true;
        int fd = ::open(name, kFlags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno == EINTR) {
            if (fd >= 0) return fd;
            continue;
        }
        if (errno != EEXIST) return -1;
        made = false;
        fd = ::open(name, kFlags);
        if (fd >= 0 || errno == EINTR) {
            if (fd >= 0) return fd;
            continue;
        }
        if (errno != ENOENT) return -1;
        // A link to nothing: the file is made where it points, as it always was.
        fd = ::open(name, kFlags | O_CREAT, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

}  // namespace

plat::TextOutput* HostTextOutput::open(const char* name, plat::OutputTrouble& trouble) {
    trouble = plat::OutputTrouble{};
    if (name == nullptr || name[0] == '\0') return nullptr;
    switch (reportDeviceFor(name)) {
    case ReportDevice::Null: return new NullOutput;
    case ReportDevice::Console: return new ConsoleOutput;
    case ReportDevice::Unavailable: trouble.reason = kReasonNoSerial; return nullptr;
    case ReportDevice::Printer: {
        if (!spoolerPresent()) {
            trouble.reason = kReasonNoSpooler;
            return nullptr;
        }
        FILE* pipe = popen("lpr", "we");
        if (pipe == nullptr) trouble.reason = std::strerror(errno);
        return pipe ? new SpoolerOutput(pipe) : nullptr;
    }
    case ReportDevice::File: break;
    }
    // DOS takes * and ? as wildcards, never as a name it can open.
    if (std::strpbrk(name, "*?") != nullptr) {
        trouble.reason = kReasonWildcards;
        return nullptr;
    }
    bool made = false;
    const int fd = openReportFile(name, made);
    if (fd < 0) {
        trouble.reason = std::strerror(errno);
        return nullptr;
    }
    // A source or target of this run, by any name, is never emptied: it is what the run
    // converted. A file held shut to others or marked read-only cannot be opened for the
    // report either; only then is the file emptied.
    struct stat info {};
    const bool statted = fstat(fd, &info) == 0;
    if (statted && !made && isConvertedFile(info.st_dev, info.st_ino)) {
        trouble.convertedFile = true;
    } else if (othersHoldLock(fd, kExclusiveByte)) {
        trouble.reason = kReasonHeld;
    } else if (statted && readOnlyFile(info.st_mode)) {
        trouble.reason = kReasonReadOnly;
    } else if (statted && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
        trouble.reason = std::strerror(errno);
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // writes to a reader wait as ever
        return new FdOutput(fd, statted && S_ISREG(info.st_mode), made ? parentOf(name) : std::string());
    }
    ::close(fd);
    return nullptr;
}

bool HostTextOutput::close(plat::TextOutput* output, plat::OutputTrouble& trouble) {
    trouble = plat::OutputTrouble{};
    bool arrived = true;
    if (auto* text = dynamic_cast<CrLfOutput*>(output)) arrived = text->finish(trouble.reason);
    delete output;
    return arrived;
}

}  // namespace host
