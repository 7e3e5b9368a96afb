#include "platform/host/line_view.h"

#include "platform/host/cp437.h"

namespace host {

namespace {
constexpr char kLineEnd[] = "\r\n";

void append(std::string& out, const std::vector<std::string>& characters, size_t from) {
    for (size_t i = from; i < characters.size(); ++i) out += characters[i];
}

bool startsWith(const std::vector<std::string>& line, const std::vector<std::string>& prefix) {
    if (prefix.size() > line.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (line[i] != prefix[i]) return false;
    return true;
}
}  // namespace

void LineView::setShowing(bool on, const std::string& clearToEnd) {
    showing_ = on;
    clearToEnd_ = clearToEnd;
    line_.clear();
    shown_.clear();
    column_ = shownColumn_ = 0;
    out_.clear();
}

void LineView::put(const char* character, size_t length) {
    if (column_ >= line_.size()) line_.resize(column_ + 1, " ");
    line_[column_].assign(character, length);
    ++column_;
}

void LineView::write(const char* text, size_t length) {
    if (!showing_) return;
    for (size_t i = 0; i < length;) {
        const char byte = text[i];
        if (byte == '\n') {
            finishLine();
        } else if (byte == '\r') {
            column_ = 0;
        } else if (byte == '\b') {
            if (column_ > 0) --column_;
        } else if (byte != '\a') {
            char32_t c = 0;
            const size_t size = static_cast<uint8_t>(byte) < 0x80 ? 0 : utf8CharacterAt(text + i, length - i, &c);
            if (size > 0) {
                put(text + i, size);
                i += size;
                continue;
            }
            put(text + i, 1);
        }
        ++i;
    }
}

void LineView::moveCursor(uint8_t col) {
    if (showing_) column_ = col;
}

// Most of a count's digits are as they were: only the ones that changed are assigned.
void LineView::showCount(uint8_t col, const char* digits, size_t length) {
    column_ = col;
    if (column_ + length > line_.size()) line_.resize(column_ + length, " ");
    for (size_t i = 0; i < length; ++i) {
        std::string& character = line_[column_ + i];
        if (character.size() != 1 || character[0] != digits[i]) character.assign(1, digits[i]);
    }
    column_ += length;
}

void LineView::clearScreen() {
    if (showing_ && !line_.empty()) finishLine();
    column_ = 0;
}

void LineView::finishLine() {
    showLine(out_);
    out_ += kLineEnd;
    line_.clear();
    shown_.clear();
    column_ = shownColumn_ = 0;
}

void LineView::windowText(const char* text, size_t length) {
    if (!showing_) return;
    // The window's lines stand below the line being drawn, which is drawn again after them.
    showLine(out_);
    if (!shown_.empty()) out_ += kLineEnd;
    out_.append(text, length);
    out_ += kLineEnd;
    shown_.clear();
    shownColumn_ = 0;
}

void LineView::startLine(const std::string& text, size_t column) {
    line_.clear();
    write(text.data(), text.size());
    column_ = column;
    shown_.clear();
    shownColumn_ = 0;
}

void LineView::lineLost() {
    shown_.clear();
    shownColumn_ = 0;
}

void LineView::showLine(std::string& out) {
    if (line_ == shown_ && column_ == shownColumn_) return;
    // Text added behind what is shown goes out as it is, so a line longer than the terminal
    // wraps as it would in a pipe; a line changed in place is drawn again from its start.
    if (shownColumn_ == shown_.size() && startsWith(line_, shown_)) {
        append(out, line_, shown_.size());
    } else {
        out += '\r';
        append(out, line_, 0);
        out += clearToEnd_;
    }
    for (size_t i = column_; i < line_.size(); ++i) out += '\b';
    shown_ = line_;
    shownColumn_ = column_ < line_.size() ? column_ : line_.size();
}

void LineView::take(std::string& out) {
    out += out_;
    out_.clear();
    showLine(out);
}

}  // namespace host
