/*
 * Records teletype output and moves a cursor the way a text screen would. The text is kept
 * unchanged, while write walks a local column and row and stores them through place once at the
 * end. With a video attached, its cursor is the one read back and its cells take the characters;
 * without one, col_ and row_ carry the position.
 */
#include "platform/fake/fake_stream.h"

#include <cstring>

#include "platform/fake/fake_video.h"

namespace fake {

namespace {
constexpr uint8_t kLastCol = plat::kScreenColumns - 1;
constexpr uint8_t kLastRow = plat::kScreenRows - 1;
constexpr uint8_t kTextAttr = 0x07;
}  // namespace

void FakeStream::place(uint8_t col, uint8_t row) {
    col_ = col;
    row_ = row;
    if (video != nullptr) video->setCursorPosition(col, row);
}

uint8_t FakeStream::column() { return video != nullptr ? video->cursorCol : col_; }
uint8_t FakeStream::row() { return video != nullptr ? video->cursorRow : row_; }

// Clamped to the screen, like the host's stream.
void FakeStream::moveCursor(uint8_t col, uint8_t row) {
    place(col > kLastCol ? kLastCol : col, row > kLastRow ? kLastRow : row);
}

void FakeStream::scrollUp() {
    if (video == nullptr) return;
    uint8_t* cells = video->cells();
    // The rows overlap as they move up by one, so this must be memmove. The bottom row still holds
    // its old cells afterwards and is blanked below.
    std::memmove(cells, cells + 2 * plat::kScreenColumns, 2 * plat::kScreenColumns * kLastRow);
    for (int col = 0; col < plat::kScreenColumns; ++col) {
        cells[plat::cellOffset(col, kLastRow)] = ' ';
        cells[plat::cellOffset(col, kLastRow) + 1] = kTextAttr;
    }
}

void FakeStream::write(const char* data, size_t length) {
    text.append(data, length);
    uint8_t col = column();
    uint8_t row = this->row();
    auto newLine = [&] {
        col = 0;
        // On the bottom row the row number stays and the contents move instead.
        if (row < kLastRow)
            ++row;
        else
            scrollUp();
    };
    for (size_t i = 0; i < length; ++i) {
        char c = data[i];
        if (c == '\n') {
            newLine();
        } else if (c == '\r') {
            col = 0;
        } else if (c == '\b') {
            // Backspace only moves the cursor: the cell keeps its character, and column 0 is the
            // limit.
            if (col > 0) --col;
        } else {
            // Matters only for a video cursor that already stood past the last column on entry.
            if (col > kLastCol) newLine();
            if (video != nullptr) {
                uint8_t* cell = video->cells() + plat::cellOffset(col, row);
                cell[0] = static_cast<uint8_t>(c);
                cell[1] = kTextAttr;
            }
            ++col;
            // Wraps at once, so a character in the bottom right cell scrolls the screen straight
            // away.
            if (col > kLastCol) newLine();
        }
    }
    place(col, row);
}

void FakeStream::clearScreen() {
    ++clears;
    if (video != nullptr) video->fill(' ', kTextAttr);
    place(0, 0);
}

void FakeStream::windowText(const char* data, size_t length) { windowLines.emplace_back(data, length); }

}  // namespace fake
