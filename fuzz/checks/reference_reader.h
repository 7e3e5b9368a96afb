// The text reader as its contract reads, a byte at a time, for the checks to hold the reader
// and the export reading against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzcheck {

// Fills of fillSize bytes from the file as it stands when each is made (a shorter one ends the
// data, and so does a Ctrl-Z); a line ends at a carriage return, which takes the byte after
// it; a line feed that starts a fill's unread bytes is dropped; a line of room characters is
// handed out cut, even with its line end next, and only when the cut uses the fill up is the
// next fill made to tell whether the data ends there.
class ReferenceReader {
public:
    // file: the file's bytes, kept up to date by the caller. Fill number shortFill (from 0; -1
    // none) brings at most shortBytes.
    ReferenceReader(const std::vector<uint8_t>& file, size_t fillSize, int shortFill = -1, size_t shortBytes = 0)
        : file_(file), fillSize_(fillSize), shortFill_(shortFill), shortBytes_(shortBytes) {}

    // The next line of at most room characters: the reader's result, and for 0 and 1 the
    // characters handed out (behind them the reader writes a zero byte).
    int16_t readLine(size_t room, std::vector<uint8_t>* chars);

private:
    enum class Fill { EmptyEnd, Filled };
    Fill fill();

    const std::vector<uint8_t>& file_;
    const size_t fillSize_;
    const int shortFill_;
    const size_t shortBytes_;
    std::vector<uint8_t> bytes_;  // the fill's bytes before any Ctrl-Z
    size_t at_ = 0;
    size_t offset_ = 0;
    int fills_ = 0;
    bool ended_ = false;
};

}  // namespace fuzzcheck
