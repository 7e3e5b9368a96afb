// Runs the real program in plain mode (pipes) from a test, in a scratch directory.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testhost {

struct RunOptions {
    std::string input;                        // standard input
    std::string workDir;                      // current directory ("" = inherit)
    std::vector<std::string> environment;     // extra NAME=value entries
    std::vector<std::string> pathPrepend;     // folders put first on PATH
    long fileSizeLimit = -1;                  // RLIMIT_FSIZE in bytes, -1 for none
    int niceIncrement = 0;                    // added to the child's nice value
    bool ownProcessGroup = false;             // the child leads a process group of its own
    std::function<void(pid_t)> whileRunning;  // called with the child's pid once it runs;
                                              // its output is read only afterwards
    std::vector<int> closedDescriptors;       // standard descriptors closed at the start
    std::vector<std::string> launcher;        // a command that starts the program (setpriv ...)
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxResidentKb = 0;  // the child's peak resident set size
    int signal = 0;          // the signal that ended the program, 0 when it exited
};

RunResult runZantex(const std::vector<std::string>& arguments, const RunOptions& options = {});
// The same for another program (binary is its path).
RunResult runProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const RunOptions& options = {});

// A run started in the background, so that a test can act on it while it works.
class RunningProgram {
public:
    RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                   const RunOptions& options = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    int pid() const { return pid_; }
    // Feeds the input, reads both outputs to their end and waits for the program's end.
    RunResult finish();

private:
    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string input_;
    bool finished_ = false;
};

// The same for zantex itself.
class RunningZantex : public RunningProgram {
public:
    RunningZantex(const std::vector<std::string>& arguments, const RunOptions& options = {})
        : RunningProgram(ZANTEX_BINARY, arguments, options) {}
};

// A fresh empty directory, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

}  // namespace testhost
