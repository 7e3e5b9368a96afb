// Runs a scenario in a real terminal: a private tmux server with one detached window, keys sent
// to it, its screen read back with text, colours and cursor.
#pragma once
#include <string>
#include <vector>

namespace testhost {

// One cell of a captured screen: its character (UTF-8) and its look, colours as terminal colour
// numbers (0..7, 8..15 bright, more for 256 colours), -1 for the terminal's default.
struct StyledCell {
    std::string text = " ";
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

struct TmuxOptions {
    int columns = 80;
    int rows = 25;
    std::string term = "tmux-256color";    // TERM inside the window
    std::string workDir;                   // "" = the test's own
    std::vector<std::string> environment;  // extra NAME=value entries
};

class TmuxScenario {
public:
    // Starts commandLine (through sh -c) in the window. The window stays after the command ends,
    // so that its last screen and exit status can be read.
    explicit TmuxScenario(const std::string& commandLine, const TmuxOptions& options = {});
    ~TmuxScenario();
    TmuxScenario(const TmuxScenario&) = delete;
    TmuxScenario& operator=(const TmuxScenario&) = delete;

    bool started() const { return started_; }
    // Key names as tmux knows them ("Enter", "C-c", "F1", "Escape", "Up") / literal text.
    void sendKeys(const std::vector<std::string>& keys);
    void sendText(const std::string& text);
    void resize(int columns, int rows);

    // The visible rows, trailing blanks removed.
    std::vector<std::string> lines();
    std::string screenText();  // the rows joined with \n
    // The visible rows cell by cell, from a capture with escape sequences.
    std::vector<std::vector<StyledCell>> styledScreen();
    // Polls the screen until text is on it; false after timeoutMs (a safety net, not a timing).
    bool waitForText(const std::string& text, int timeoutMs = 10000);
    // Polls until the command has ended; its exit status, or -1 after timeoutMs.
    int waitForExit(int timeoutMs = 10000);

    // The terminal's cursor (0-based) and whether it is shown; tmux's format variables.
    int cursorColumn();
    int cursorRow();
    bool cursorVisible();
    bool keypadMode();
    std::string format(const std::string& tmuxFormat);

    // Runs tmux with arguments on this scenario's server; its standard output.
    std::string tmux(const std::vector<std::string>& arguments);

private:
    std::string server_;
    std::string statusFile_;
    bool started_ = false;
};

// Quotes a word for sh.
std::string shellQuote(const std::string& word);

}  // namespace testhost
