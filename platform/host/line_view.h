// Full-screen mode on a terminal smaller than 80x25: the ordinary stream's text shown line by
// line, as it would stand in a pipe, so that nothing the operator must read or answer lies
// outside the terminal. The line being drawn (a count, a prompt and its answer) is kept current
// in place; the error window's lines are shown as lines of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class LineView {
public:
    // Off (the full picture is shown): nothing is kept. On: text is collected for take();
    // clearToEnd is the terminal's clear-to-end-of-line.
    void setShowing(bool on, const std::string& clearToEnd = {});
    bool showing() const { return showing_; }

    void write(const char* text, size_t length);
    void moveCursor(uint8_t col);
    // While showing: moveCursor(col), then write of ASCII digits (a count redrawn in place).
    void showCount(uint8_t col, const char* digits, size_t length);
    void clearScreen();
    void windowText(const char* text, size_t length);

    // Starts with the line under the cursor as the screen holds it (host text).
    void startLine(const std::string& text, size_t column);
    // The terminal's cursor is at the start of a fresh line; the current line is drawn anew there.
    void lineLost();

    // Appends what brings the terminal up to date.
    void take(std::string& out);
    // The current line has something in it.
    bool lineOpen() const { return !line_.empty() || !shown_.empty(); }

private:
    void put(const char* character, size_t length);
    void finishLine();
    void showLine(std::string& out);

    bool showing_ = false;
    std::vector<std::string> line_;  // one entry per character (UTF-8, or one byte that is not)
    size_t column_ = 0;
    std::vector<std::string> shown_;  // the line as the terminal shows it
    size_t shownColumn_ = 0;
    std::string out_;  // complete lines not yet taken
    std::string clearToEnd_;
};

}  // namespace host
