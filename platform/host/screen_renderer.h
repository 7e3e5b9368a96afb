// Brings a terminal's picture of the 80x25 text screen up to date, sending only what changed.
#pragma once
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace host {

// The control strings of one terminal, ready to send; an empty string is a capability it lacks.
struct TermCaps {
    std::string sgr0, bold, blink, reverse, clear;
    std::string civis, cnorm, cvvis;
    std::string cursorUnderline, cursorBlock, cursorReset;  // shape control (Ss 3, Ss 1, Se)
    std::string rmam, smam;
    std::string clearToEol;  // el
    std::string setaf[16];
    std::string setab[8];
    int colors = 0;
    bool autoMargins = false;
    bool eatNewline = false;  // xenl: the last column can be written without a wrap
    bool utf8 = true;
    // cup: the string that moves the cursor to row, col (0-based).
    std::string (*cursorAddress)(int row, int col) = nullptr;
};

enum class CursorLook : uint8_t { Hidden, Underline, Block };

// A BIOS cursor shape (start scan line high byte, end low byte, 2000h off) as a terminal can show it.
CursorLook cursorLookOf(uint16_t shape);

class ScreenRenderer {
public:
    explicit ScreenRenderer(const TermCaps& caps) : caps_(caps) {}

    // Appends to out what turns the terminal's top-left corner into cells (kScreenBytes of
    // character and attribute) with the cursor at col, row in the given shape. Cells past the
    // terminal's size are left out.
    void render(const uint8_t* cells, uint8_t col, uint8_t row, uint16_t shape, int termCols, int termRows,
                std::string& out);
    // The terminal's picture is unknown (start, resize, a child wrote on it): clear and redraw all.
    void invalidate() {
        valid_ = false;
        look_ = -1;
    }
    // Appends what leaves the terminal in its normal look with the cursor on the line below the
    // last row that shows anything.
    void finish(int termRows, std::string& out);
    // Same as finish, for a sequence built ahead of time (the picture as last rendered).
    std::string finishSequence(int termRows) const;

private:
    void setAttribute(uint8_t attr, std::string& out);
    void moveTo(int row, int col, std::string& out);
    void putCell(const uint8_t* cell, std::string& out);
    void setLook(CursorLook look, std::string& out);
    int lastUsedRow() const;

    const TermCaps& caps_;
    uint8_t shown_[plat::kScreenBytes] = {};
    bool valid_ = false;
    int lastAttr_ = -1;            // -1: not known (after a clear or at start)
    int atRow_ = -1, atCol_ = -1;  // where the terminal's cursor is, -1 when not known
    int look_ = -1;
    bool shapeControlUsed_ = false;
    int shownRows_ = 0, shownCols_ = 0;
};

}  // namespace host
