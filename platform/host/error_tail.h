// A child's standard error on its way to ours: passed on as it comes, its last line kept, so
// that the line telling how the child ended can give the child's own reason.
#pragma once
#include <string>

namespace host {

class ErrorTail {
public:
    ErrorTail() = default;
    ~ErrorTail();
    ErrorTail(const ErrorTail&) = delete;
    ErrorTail& operator=(const ErrorTail&) = delete;

    // Makes the pipe for the child's standard error; false: none, the child gets ours as it is.
    bool open();
    int childEnd() const { return fds_[1]; }
    // The parent's copy of the child's end goes once the child has its own.
    void closeChildEnd();
    // True while the pipe is open and may bring more.
    bool reading() const { return fds_[0] >= 0; }
    // Passes on what comes within timeoutMs; the pipe is closed once every writer has closed it.
    void pump(int timeoutMs);
    // Passes on what is left in the pipe without waiting for more, then closes it.
    void drain();
    // The last line that held more than blanks, without its line end ("" for none).
    std::string lastLine() const;

private:
    void take(const char* bytes, size_t length);
    void endLine();
    bool readSome();
    void closeReadEnd();

    int fds_[2] = {-1, -1};
    std::string line_;
    std::string last_;
};

}  // namespace host
