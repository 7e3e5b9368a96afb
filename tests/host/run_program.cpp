/*
 * Starts a child program with its three standard streams on pipes, feeds and drains them, and
 * reports how it ended. The constructor forks and sets up the child; finish() then moves the data
 * in one poll loop and reaps the child. runProgram joins the two steps, with the whileRunning
 * callback between them. The scratch folder and file helpers at the end use no process state.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testhost {

RunningProgram::RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                               const RunOptions& options)
    : input_(options.input) {
    // A program that ends without reading all of its input must not take the test down with
    // SIGPIPE when the rest is fed to it; the program itself gets the default back.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return;
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child's own copy of in[1] would keep its standard input from ever reaching end of
        // file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
        // putenv keeps the pointer it is given, so each entry needs a copy of its own.
        for (const auto& entry : options.environment) putenv(strdup(entry.c_str()));
        // Runs after the environment entries, so a PATH among them is the one extended: folders /a
        // and /b before PATH=/bin give /a:/b:/bin.
        if (!options.pathPrepend.empty()) {
            std::string path;
            for (const auto& dir : options.pathPrepend) path += dir + ":";
            const char* old = getenv("PATH");
            path += old ? old : "/usr/bin:/bin";
            setenv("PATH", path.c_str(), 1);
        }
        if (options.fileSizeLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.ownProcessGroup) setpgid(0, 0);
        // nice can return -1 as a valid new value; only errno, cleared first, tells that from a
        // failure.
        errno = 0;
        if (options.niceIncrement != 0 && nice(options.niceIncrement) == -1 && errno != 0) _exit(126);
        std::vector<char*> argv;
        std::vector<std::string> copies = options.launcher;
        copies.push_back(binary);
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        // Pointers are taken once copies is complete, since growing the vector could move the
        // strings. With a launcher, argv[0] is the launcher and the binary is one of its
        // arguments.
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (int fd : options.closedDescriptors) close(fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // If the parent kept the write ends of out and err, its reads would never see end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    pid_ = child;
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (input_.empty()) {
        close(in_);
        in_ = -1;
    }
}

RunningProgram::~RunningProgram() {
    if (!finished_ && pid_ > 0) {
        // Killing first keeps the wait in finish() from lasting as long as the program would.
        kill(pid_, SIGKILL);
        finish();
    }
}

RunResult RunningProgram::finish() {
    finished_ = true;
    RunResult result;
    if (pid_ <= 0) return result;
    size_t written = 0;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
        const int count = in_ >= 0 ? 3 : 2;
        // poll skips a negative descriptor and reports no events for it, so a closed stream is not
        // read again.
        if (!outOpen) fds[0].fd = -1;
        if (!errOpen) fds[1].fd = -1;
        if (poll(fds, static_cast<nfds_t>(count), 30000) <= 0) break;
        char chunk[65536];
        if (fds[0].revents) {
            const ssize_t got = read(out_, chunk, sizeof chunk);
            if (got <= 0)
                outOpen = false;
            else
                result.out.append(chunk, static_cast<size_t>(got));
        }
        if (fds[1].revents) {
            const ssize_t got = read(err_, chunk, sizeof chunk);
            if (got <= 0)
                errOpen = false;
            else
                result.err.append(chunk, static_cast<size_t>(got));
        }
        if (count == 3 && fds[2].revents) {
            const ssize_t put = write(in_, input_.data() + written, input_.size() - written);
            if (put > 0) written += static_cast<size_t>(put);
            // A program that stopped reading makes write fail with EPIPE; the rest of the input is
            // then dropped and its output still collected.
            if (put <= 0 || written == input_.size()) {
                close(in_);
                in_ = -1;
            }
        }
    }
    if (in_ >= 0) close(in_);
    close(out_);
    close(err_);
    in_ = out_ = err_ = -1;
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    result.maxResidentKb = usage.ru_maxrss;
    // A child killed by signal 9 gives exitCode 137 and signal 9; one that exits with 137 itself
    // gives signal 0.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

RunResult runProgram(const std::string& binary, const std::vector<std::string>& arguments, const RunOptions& options) {
    RunningProgram run(binary, arguments, options);
    if (options.whileRunning && run.pid() > 0) options.whileRunning(run.pid());
    return run.finish();
}

RunResult runZantex(const std::vector<std::string>& arguments, const RunOptions& options) {
    return runProgram(ZANTEX_BINARY, arguments, options);
}

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/zantex-test-XXXXXX";
    // mkdtemp fills in the X characters in place, hence the writable array. On failure the path
    // stays empty, and the destructor removes nothing.
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "";
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace testhost
