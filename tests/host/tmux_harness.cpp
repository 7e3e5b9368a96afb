/*
 * Runs a command inside a private tmux server and reads back what a user would see there. Each
 * operation, from sending keys to asking for the cursor, becomes one tmux command line that goes
 * through a shell, and its captured output is the only result. The constructor starts the server
 * and the window, and the waiting methods then poll the screen or a status file that the window's
 * shell writes when the command ends. A failed tmux call shows up as empty text, so started()
 * should be checked before anything else is trusted.
 */
#include "tmux_harness.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace testhost {

namespace {

constexpr int kPollMs = 20;

// Together with the process id this gives each scenario its own server name, so scenarios in one
// process or in parallel test processes don't share a server or a status file.
std::atomic<int> serialNumber{0};

void pauseMs(int ms) {
    // The whole wait goes into the nanosecond field, which must stay below one second: 20 ms gives
    // 20000000, but 1000 ms would make nanosleep fail at once.
    timespec ts{0, ms * 1000000L};
    nanosleep(&ts, nullptr);
}

// The monotonic clock keeps deadlines steady when the system time is changed.
long nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Empty rows are kept, and a final newline adds no extra row: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Applies one SGR sequence's parameters to the current look.
void applySgr(const std::vector<int>& params, StyledCell& look) {
    // ESC[m carries no parameters and means the same as a reset with 0.
    if (params.empty()) {
        look = StyledCell{};
        return;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int p = params[i];
        if (p == 0) {
            look = StyledCell{};
        } else if (p == 1) {
            look.bold = true;
        } else if (p == 5) {
            look.blink = true;
        } else if (p == 7) {
            look.reverse = true;
        } else if (p == 22) {
            look.bold = false;
        } else if (p == 25) {
            look.blink = false;
        } else if (p == 27) {
            look.reverse = false;
        } else if (p >= 30 && p <= 37) {
            look.fg = p - 30;
        } else if (p == 39) {
            look.fg = -1;
        } else if (p >= 40 && p <= 47) {
            look.bg = p - 40;
        } else if (p == 49) {
            look.bg = -1;
        } else if (p >= 90 && p <= 97) {
            // Bright colours follow the eight normal ones: 93 gives 93 - 90 + 8 = 11.
            look.fg = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            look.bg = p - 100 + 8;
        } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
            (p == 38 ? look.fg : look.bg) = params[i + 2];
            // Steps over the 5 and the colour number. In 38;5;11 the 5 would otherwise be taken as
            // blink.
            i += 2;
        }
    }
}

}  // namespace

// Inside single quotes only the quote itself is special, so it is written by closing, adding an
// escaped quote and opening again: it's becomes 'it'\''s'. An empty word becomes '' and still
// counts as an argument.
std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

TmuxScenario::TmuxScenario(const std::string& commandLine, const TmuxOptions& options) {
    server_ = "zantex-test-" + std::to_string(getpid()) + "-" + std::to_string(serialNumber++);
    // The tmux command line, a few words a line.
    // clang-format off
    std::vector<std::string> args = {"start-server", ";", "set", "-g", "remain-on-exit", "on", ";",
                                     "set", "-g", "status", "off", ";", "set", "-g", "default-terminal", options.term, ";",
                                     "new-session", "-d", "-s", "main", "-x", std::to_string(options.columns),
                                     "-y", std::to_string(options.rows), "-e", "LANG=C.UTF-8", "-e",
                                     "TERM=" + options.term};
    // clang-format on
    for (const auto& entry : options.environment) {
        args.push_back("-e");
        args.push_back(entry);
    }
    if (!options.workDir.empty()) {
        args.push_back("-c");
        args.push_back(options.workDir);
    }
    // tmux may mark the pane dead before it has the status: the shell writes it to a file.
    statusFile_ = "/tmp/" + server_ + ".status";
    // A leftover file of the same name would be taken by waitForExit as this run's status.
    std::remove(statusFile_.c_str());
    // The parentheses make an exit in commandLine end only the subshell, so the status is still
    // written. The rename makes the file appear complete, never half written.
    args.push_back("(" + commandLine + "\n); echo $? > " + shellQuote(statusFile_) + ".part && mv " +
                   shellQuote(statusFile_) + ".part " + shellQuote(statusFile_));
    tmux(args);
    // tmux() drops errors and exit statuses, so asking the server for its session is what proves
    // the start worked.
    started_ = format("#{session_name}") == "main";
}

TmuxScenario::~TmuxScenario() {
    // The window's processes go first, so that none is left to write the status file afterwards.
    const pid_t pane = static_cast<pid_t>(std::atoi(format("#{pane_pid}").c_str()));
    // The negative number signals the pane's whole process group. Without the check, a failed
    // query would give 0, and kill would hit the test's own group.
    if (pane > 0) kill(-pane, SIGKILL);
    tmux({"kill-server"});
    std::remove(statusFile_.c_str());
    std::remove((statusFile_ + ".part").c_str());
}

std::string TmuxScenario::tmux(const std::vector<std::string>& arguments) {
    // The empty configuration keeps the user's own tmux settings from changing the results.
    std::string command = "LANG=C.UTF-8 tmux -L " + shellQuote(server_) + " -f /dev/null";
    for (const auto& a : arguments) {
        command += ' ';
        // The shell removes the backslash, and tmux takes the lone ; as the separator between its
        // commands.
        command += a == ";" ? std::string("\\;") : shellQuote(a);
    }
    return runCommand(command + " 2>/dev/null");
}

void TmuxScenario::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "main"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

void TmuxScenario::sendText(const std::string& text) { tmux({"send-keys", "-t", "main", "-l", text}); }

void TmuxScenario::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// Blank rows stay as empty strings, so an index is also the row number on the screen.
std::vector<std::string> TmuxScenario::lines() {
    std::vector<std::string> rows = splitLines(tmux({"capture-pane", "-p", "-t", "main"}));
    for (auto& row : rows)
        while (!row.empty() && row.back() == ' ') row.pop_back();
    return rows;
}

std::string TmuxScenario::screenText() {
    std::string text;
    for (const auto& row : lines()) text += row + "\n";
    return text;
}

std::vector<std::vector<StyledCell>> TmuxScenario::styledScreen() {
    std::vector<std::vector<StyledCell>> screen;
    for (const std::string& row : splitLines(tmux({"capture-pane", "-p", "-e", "-t", "main"}))) {
        std::vector<StyledCell> cells;
        StyledCell look;
        for (size_t i = 0; i < row.size();) {
            const unsigned char c = static_cast<unsigned char>(row[i]);
            if (c == 0x1B && i + 1 < row.size() && row[i + 1] == '[') {
                size_t end = i + 2;
                std::vector<int> params;
                // -1 means no digit seen yet: ESC[;1m gives 0 and 1, while ESC[m gives no
                // parameters at all.
                int value = -1;
                while (end < row.size() && ((row[end] >= '0' && row[end] <= '9') || row[end] == ';')) {
                    if (row[end] == ';') {
                        params.push_back(value < 0 ? 0 : value);
                        value = -1;
                    } else {
                        value = (value < 0 ? 0 : value * 10) + (row[end] - '0');
                    }
                    ++end;
                }
                if (value >= 0) params.push_back(value);
                // Sequences with another final byte are skipped without changing the look.
                if (end < row.size() && row[end] == 'm') applySgr(params, look);
                i = end + 1;
                continue;
            }
            // The first byte tells the length of a UTF-8 character: E2h, which starts a
            // box-drawing character, gives 3 bytes and one cell.
            size_t length = 1;
            if (c >= 0xF0)
                length = 4;
            else if (c >= 0xE0)
                length = 3;
            else if (c >= 0xC0)
                length = 2;
            StyledCell cell = look;
            cell.text = row.substr(i, length);
            cells.push_back(cell);
            i += length;
        }
        screen.push_back(cells);
    }
    return screen;
}

// The rows are searched trimmed and joined with \n, so text that wraps onto the next row is not
// found. The screen is read at least once, even with a timeout of 0.
bool TmuxScenario::waitForText(const std::string& text, int timeoutMs) {
    const long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (screenText().find(text) != std::string::npos) return true;
        if (nowMs() > deadline) return false;
        pauseMs(kPollMs);
    }
}

int TmuxScenario::waitForExit(int timeoutMs) {
    const long deadline = nowMs() + timeoutMs;
    for (;;) {
        if (FILE* file = std::fopen(statusFile_.c_str(), "r")) {
            int status = -1;
            const int fields = std::fscanf(file, "%d", &status);
            std::fclose(file);
            // A file without a number counts as not ended yet, and polling goes on.
            if (fields == 1) return status;
        }
        if (nowMs() > deadline) return -1;
        pauseMs(kPollMs);
    }
}

// The newline is trimmed so that callers can compare the value directly. After a failed call the
// flags read as false and the cursor as 0.
std::string TmuxScenario::format(const std::string& tmuxFormat) {
    std::string out = tmux({"display-message", "-p", "-t", "main", tmuxFormat});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int TmuxScenario::cursorColumn() { return std::atoi(format("#{cursor_x}").c_str()); }
int TmuxScenario::cursorRow() { return std::atoi(format("#{cursor_y}").c_str()); }
bool TmuxScenario::cursorVisible() { return format("#{cursor_flag}") == "1"; }
bool TmuxScenario::keypadMode() { return format("#{keypad_cursor_flag}") == "1"; }

}  // namespace testhost
