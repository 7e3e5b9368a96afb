// Runs the real program in plain mode (pipes) from a test, in a scratch directory.
#pragma once
#include <string>
#include <vector>

namespace testhost {

struct RunOptions {
    std::string input;                                // standard input
    std::string workDir;                              // current directory ("" = inherit)
    std::vector<std::string> environment;             // extra NAME=value entries
    std::vector<std::string> pathPrepend;             // folders put first on PATH
    long fileSizeLimit = -1;                          // RLIMIT_FSIZE in bytes, -1 for none
    std::vector<std::string> launcher;                // a command that starts the program (setpriv ...)
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxResidentKb = 0;  // the child's peak resident set size
};

RunResult runZantex(const std::vector<std::string>& arguments, const RunOptions& options = {});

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
