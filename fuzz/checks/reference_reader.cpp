/*
 * Plays back the reading of a file as a chain of buffer fills, so that the real reader's lines can
 * be compared with lines worked out one byte at a time. readLine takes bytes from the current fill
 * and calls fill for the next when they run out. Once ended_ is set no later fill is made, even if
 * the caller's file changes.
 */
#include "fuzz/checks/reference_reader.h"

#include <algorithm>

namespace fuzzcheck {

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;

}  // namespace

ReferenceReader::Fill ReferenceReader::fill() {
    size_t count = fillSize_;
    if (fills_++ == shortFill_) count = std::min(count, shortBytes_);
    const size_t from = std::min(offset_, file_.size());
    const size_t got = std::min(count, file_.size() - from);
    offset_ += got;
    bytes_.assign(file_.begin() + static_cast<long>(from), file_.begin() + static_cast<long>(from + got));
    at_ = 0;
    const auto ctrlZ = std::find(bytes_.begin(), bytes_.end(), kCtrlZ);
    if (ctrlZ != bytes_.end()) {
        // A Ctrl-Z at the very start leaves no bytes but still counts as Filled, so readLine gives
        // 1 with no characters, where an empty read gives -1.
        bytes_.erase(ctrlZ, bytes_.end());
        ended_ = true;
    } else if (got < fillSize_) {
        ended_ = true;
        if (got == 0) return Fill::EmptyEnd;
    }
    return Fill::Filled;
}

int16_t ReferenceReader::readLine(size_t room, std::vector<uint8_t>* chars) {
    std::vector<uint8_t>& out = *chars;
    out.clear();
    for (;;) {
        if (at_ >= bytes_.size()) {
            if (ended_) return -1;
            if (fill() == Fill::EmptyEnd) return out.empty() ? -1 : 1;
        }
        if (at_ < bytes_.size() && bytes_[at_] == kLF) {
            ++at_;
            // A line feed left alone as the last byte of the data makes no empty line of its own.
            if (at_ == bytes_.size() && out.empty() && ended_) return -1;
        }
        while (at_ < bytes_.size() && out.size() < room && bytes_[at_] != kCR) out.push_back(bytes_[at_++]);
        if (out.size() == room) {
            if (at_ < bytes_.size()) return 0;
            if (ended_ || fill() == Fill::EmptyEnd) return 1;
            return bytes_.empty() ? 1 : 0;
        }
        if (at_ < bytes_.size()) {
            // This may step one past the fill when the carriage return is its last byte. The next
            // fill starts at 0 again, so only a line feed there is dropped.
            at_ += 2;  // the carriage return and the byte after it
            return 0;
        }
        if (ended_) return 1;
    }
}

}  // namespace fuzzcheck
