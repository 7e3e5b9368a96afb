/*
 * Puts text into the character and attribute cells of the emulated screen, handling line ends,
 * wrapping and scrolling itself. The cursor lives in the video object: each operation reads it
 * from there and stores it back, so no position is kept between calls. An attached line view is
 * told of the same operations. The written callback comes last, once cells and cursor agree,
 * because it may draw the picture at once.
 */
#include "platform/host/teletype_stream.h"

#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/emulated_video.h"
#include "platform/host/line_view.h"

namespace host {

namespace {
constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kLastColumn = plat::kScreenColumns - 1;
constexpr uint8_t kLastRow = plat::kScreenRows - 1;
constexpr size_t kRowBytes = 2 * plat::kScreenColumns;
}  // namespace

void TeletypeStream::scrollUp() {
    uint8_t* screen = video_.screenMemory(plat::kColorTextSegment);
    // Source and target overlap, hence memmove. The bottom row keeps its old text until the
    // clearing below.
    std::memmove(screen, screen + kRowBytes, kRowBytes * kLastRow);
    video_.clearWindow(kTextAttr, kLastRow, 0, kLastRow, kLastColumn);
}

void TeletypeStream::write(const char* text, size_t length) {
    if (lines_ != nullptr) lines_->write(text, length);
    uint8_t* screen = video_.screenMemory(plat::kColorTextSegment);
    uint8_t col = 0, row = 0;
    video_.cursorPosition(col, row);
    // A cursor outside the screen would make the cell offset below point to a wrong cell.
    if (col > kLastColumn) col = kLastColumn;
    if (row > kLastRow) row = kLastRow;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(text[i]);
        if (byte >= 0x80) {
            // Host text (a path, a typed name) is UTF-8: one character, one cell.
            char32_t c = 0;
            // With size 0 the byte is not decoded and goes into the cell as it is.
            const size_t size = utf8CharacterAt(text + i, length - i, &c);
            if (size > 0) {
                const int cell = cp437CellFor(c);
                byte = static_cast<uint8_t>(cell >= 0 ? cell : kNoCellStandIn);
                // The loop adds the last step: a three-byte character at 4 moves i to 6, and the
                // next pass starts at 7.
                i += size - 1;
            }
        }
        bool newLine = false;
        if (byte == '\n') {
            col = 0;
            newLine = true;
        } else if (byte == '\r') {
            col = 0;
        } else if (byte == '\b') {
            if (col > 0) --col;
        } else {
            uint8_t* cell = screen + plat::cellOffset(col, row);
            cell[0] = byte;
            cell[1] = kTextAttr;
            // The wrap happens at once, not at the next character, so filling the last cell of the
            // bottom row scrolls, and a newline right after it moves down once more.
            if (col == kLastColumn) {
                col = 0;
                newLine = true;
            } else {
                ++col;
            }
        }
        if (newLine) {
            if (row == kLastRow)
                scrollUp();
            else
                ++row;
        }
    }
    video_.setCursorPosition(col, row);
    if (written_) written_();
}

void TeletypeStream::clearScreen() {
    if (lines_ != nullptr) lines_->clearScreen();
    video_.clearWindow(kTextAttr, 0, 0, kLastRow, kLastColumn);
    video_.setCursorPosition(0, 0);
    if (written_) written_();
}

uint8_t TeletypeStream::column() {
    uint8_t col = 0, row = 0;
    video_.cursorPosition(col, row);
    return col;
}

uint8_t TeletypeStream::row() {
    uint8_t col = 0, row = 0;
    video_.cursorPosition(col, row);
    return row;
}

void TeletypeStream::moveCursor(uint8_t col, uint8_t row) {
    if (lines_ != nullptr) lines_->moveCursor(col > kLastColumn ? kLastColumn : col);
    video_.setCursorPosition(col > kLastColumn ? kLastColumn : col, row > kLastRow ? kLastRow : row);
}

void TeletypeStream::windowText(const char* text, size_t length) {
    if (lines_ != nullptr) lines_->windowText(text, length);
}

// The count's digits are ASCII and stay on the row: into the cells as write would put them,
// without its per-byte look at the text. A count that reaches the last column (where the
// teletype wraps) goes the general way.
void TeletypeStream::showCount(plat::CountText& count) {
    // If the last column is 79, four digits from column 75 leave the cursor on 79 and stay here;
    // five take the general way.
    if (count.column + count.length > kLastColumn) {
        ConsoleStream::showCount(count);
        return;
    }
    const uint8_t row = video_.cursorRow() > kLastRow ? kLastRow : video_.cursorRow();
    if (lines_ != nullptr && lines_->showing()) lines_->showCount(count.column, count.digits, count.length);
    uint8_t* cell = video_.cells() + plat::cellOffset(count.column, row);
    for (size_t i = 0; i < count.length; ++i) {
        cell[2 * i] = static_cast<uint8_t>(count.digits[i]);
        cell[2 * i + 1] = kTextAttr;
    }
    video_.setCursorPosition(static_cast<uint8_t>(count.column + count.length), row);
    if (written_) written_();
}

void TeletypeStream::flush() {
    // terminalStart passes presentIfDue here, so a flush soon after the last picture may show
    // nothing yet.
    if (present_) present_();
}

}  // namespace host
