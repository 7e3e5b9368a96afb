/*
 * Compares the wanted screen with shown_, the copy of what was last rendered, and appends control
 * strings and characters for the cells that differ. render walks the cells through moveTo and
 * putCell, which leave out a cursor move or colour change the terminal already has, as tracked in
 * atRow_, atCol_ and lastAttr_. This tracking holds only if the caller sends the appended bytes in
 * order and calls invalidate after anything else has written to the terminal. finish restores the
 * normal look and forgets the tracked colour, position and cursor look.
 */
#include "platform/host/screen_renderer.h"

#include <cstring>

#include "platform/host/cp437.h"
#include "platform/video.h"

namespace host {

namespace {

constexpr int kColumns = plat::kScreenColumns;
constexpr int kRows = plat::kScreenRows;
constexpr uint8_t kScanLineMask = 0x1F;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;
// PC colour numbers (blue 1, green 2, red 4) in the ANSI order (red 1, green 2, blue 4).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundOf(uint8_t attr) { return attr & 0x0F; }
int backgroundOf(uint8_t attr) { return (attr >> 4) & 0x07; }

}  // namespace

// Only the low five bits of each byte count as scan lines. 0607h gives 6 to 7, a difference of 1,
// so Underline; 0007h gives 0 to 7, so Block.
CursorLook cursorLookOf(uint16_t shape) {
    if (shape & plat::kCursorShapeOff) return CursorLook::Hidden;
    const int start = (shape >> 8) & kScanLineMask;
    const int end = shape & kScanLineMask;
    if (start > end) return CursorLook::Hidden;  // the adapter shows no cursor for such a shape
    return end - start <= 1 ? CursorLook::Underline : CursorLook::Block;
}

void ScreenRenderer::setAttribute(uint8_t attr, std::string& out) {
    if (lastAttr_ == attr) return;
    const int fg = foregroundOf(attr);
    const int bg = backgroundOf(attr);
    const bool blink = (attr & kBlinkBit) != 0;
    // Entry 7 stands for its whole set: if either one is empty, the terminal is treated as
    // monochrome.
    const bool colour = caps_.colors >= 8 && !caps_.setaf[7].empty() && !caps_.setab[7].empty();
    if (!colour) {
        // Monochrome: bright as bold, a lit background as reverse video.
        out += caps_.sgr0;
        if (fg & kBrightBit) out += caps_.bold;
        if (blink) out += caps_.blink;
        if (bg != 0) out += caps_.reverse;
        lastAttr_ = attr;
        return;
    }
    const bool sixteen = caps_.colors >= 16 && !caps_.setaf[15].empty();
    const bool bold = (fg & kBrightBit) != 0 && !sixteen;
    // For attribute 1Eh the foreground is 14 and the background 1: sixteen colours give setaf[8 +
    // 3] and setab[4], eight colours give bold with setaf[3] and setab[4].
    const int fgIndex = (fg & kBrightBit) && sixteen ? 8 + kAnsiColor[fg & 7] : kAnsiColor[fg & 7];
    const int bgIndex = kAnsiColor[bg];
    bool full = lastAttr_ < 0;
    if (!full) {
        const uint8_t last = static_cast<uint8_t>(lastAttr_);
        // With sixteen colours the brightness is part of the index, so bold is false on both sides
        // and a change of brightness needs no reset.
        const bool lastBold = (foregroundOf(last) & kBrightBit) != 0 && !sixteen;
        full = lastBold != bold || ((last & kBlinkBit) != 0) != blink;
    }
    if (full) {
        // Bold and blink can only be switched off together with everything else.
        out += caps_.sgr0;
        if (bold) out += caps_.bold;
        if (blink) out += caps_.blink;
        out += caps_.setaf[fgIndex];
        out += caps_.setab[bgIndex];
    } else {
        const uint8_t last = static_cast<uint8_t>(lastAttr_);
        if (foregroundOf(last) != fg) out += caps_.setaf[fgIndex];
        if (backgroundOf(last) != bg) out += caps_.setab[bgIndex];
    }
    lastAttr_ = attr;
}

void ScreenRenderer::moveTo(int row, int col, std::string& out) {
    if (atRow_ == row && atCol_ == col) return;
    out += caps_.cursorAddress(row, col);
    atRow_ = row;
    atCol_ = col;
}

// The attribute goes out first because it applies to characters written after it. Advancing atCol_
// is left to render.
void ScreenRenderer::putCell(const uint8_t* cell, std::string& out) {
    setAttribute(cell[1], out);
    if (caps_.utf8)
        appendUtf8(out, kCp437Unicode[cell[0]]);
    else
        out += cp437AsciiFallback(cell[0]);
}

void ScreenRenderer::setLook(CursorLook look, std::string& out) {
    if (look_ == static_cast<int>(look)) return;
    switch (look) {
    case CursorLook::Hidden: out += caps_.civis; break;
    case CursorLook::Underline:
        out += caps_.cnorm;
        if (!caps_.cursorUnderline.empty()) {
            out += caps_.cursorUnderline;
            // Stays set from here on, so that finishSequence knows the shape must be reset.
            shapeControlUsed_ = true;
        }
        break;
    case CursorLook::Block:
        if (!caps_.cursorBlock.empty()) {
            out += caps_.cnorm;
            out += caps_.cursorBlock;
            shapeControlUsed_ = true;
        } else {
            out += caps_.cvvis.empty() ? caps_.cnorm : caps_.cvvis;
        }
        break;
    }
    look_ = static_cast<int>(look);
}

void ScreenRenderer::render(const uint8_t* cells, uint8_t col, uint8_t row, uint16_t shape, int termCols, int termRows,
                            std::string& out) {
    const int rows = termRows < kRows ? termRows : kRows;
    const int cols = termCols < kColumns ? termCols : kColumns;
    if (rows <= 0 || cols <= 0) return;
    const bool full = !valid_ || rows != shownRows_ || cols != shownCols_;
    if (full) {
        out += caps_.sgr0;
        out += caps_.clear;
        lastAttr_ = -1;
        atRow_ = -1;
        atCol_ = -1;
    }
    for (int r = 0; r < rows; ++r) {
        // A row without a changed cell sends nothing: compared whole rather than cell by cell.
        const int rowOffset = 2 * r * kColumns;
        if (!full && std::memcmp(cells + rowOffset, shown_ + rowOffset, 2 * static_cast<size_t>(cols)) == 0) continue;
        for (int c = 0; c < cols; ++c) {
            const int offset = 2 * (r * kColumns + c);
            const uint8_t* cell = cells + offset;
            if (!full && cell[0] == shown_[offset] && cell[1] == shown_[offset + 1]) continue;
            // Measured against the terminal's real size: on 80 by 25 this is row 24, column 79,
            // while in a larger terminal the corner is not reached.
            const bool lastCell = r == termRows - 1 && c == termCols - 1;
            if (lastCell && caps_.autoMargins && !caps_.eatNewline) {
                // Writing here would scroll the terminal: only with the margins switched off.
                if (caps_.rmam.empty() || caps_.smam.empty()) continue;
                moveTo(r, c, out);
                out += caps_.rmam;
                putCell(cell, out);
                out += caps_.smam;
                // Forces a fresh cursor address before the next cell or the final cursor
                // placement.
                atRow_ = -1;
                continue;
            }
            moveTo(r, c, out);
            putCell(cell, out);
            // At the right margin the terminal may wrap or hold the cursor: not known.
            if (c + 1 >= termCols)
                atRow_ = atCol_ = -1;
            else
                ++atCol_;
        }
    }
    // Cells beyond the visible part are copied too, though they were not sent: a change of rows or
    // cols forces a full redraw, so they are not relied on.
    std::memcpy(shown_, cells, sizeof shown_);
    valid_ = true;
    shownRows_ = rows;
    shownCols_ = cols;
    const CursorLook look = cursorLookOf(shape);
    setLook(look, out);
    if (look != CursorLook::Hidden) {
        // A cursor outside the visible part is held at the nearest edge.
        const int r = row < rows ? row : rows - 1;
        const int c = col < cols ? col : cols - 1;
        moveTo(r, c, out);
    }
}

// The foreground does not count: a space or zero byte on background 0 is blank. An empty picture
// gives -1, which makes finishSequence use row 0.
int ScreenRenderer::lastUsedRow() const {
    for (int r = shownRows_ - 1; r >= 0; --r)
        for (int c = 0; c < shownCols_; ++c) {
            const uint8_t* cell = shown_ + 2 * (r * kColumns + c);
            const bool blank = (cell[0] == ' ' || cell[0] == 0) && backgroundOf(cell[1]) == 0;
            if (!blank) return r;
        }
    return -1;
}

std::string ScreenRenderer::finishSequence(int termRows) const {
    std::string out = caps_.sgr0;
    if (shapeControlUsed_) out += caps_.cursorReset;
    out += caps_.cnorm;
    const int below = lastUsedRow() + 1;
    // A height of zero or less allows no cursor address, so only the look is restored.
    if (termRows <= 0) return out;
    if (below < termRows) {
        out += caps_.cursorAddress(below, 0);
    } else {
        // With row 24 in use on 25 rows, below is 25: the cursor goes to row 24 and the line feed
        // scrolls.
        out += caps_.cursorAddress(termRows - 1, 0);
        out += "\r\n";  // the last row is in use: scroll one line for what comes after
    }
    return out;
}

void ScreenRenderer::finish(int termRows, std::string& out) {
    out += finishSequence(termRows);
    lastAttr_ = -1;
    atRow_ = atCol_ = -1;
    look_ = -1;
}

}  // namespace host
