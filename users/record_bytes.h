// Numbers inside record buffers, least significant byte first.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t readWord(const uint8_t* record, uint16_t offset) {
    return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}

inline uint32_t readDword(const uint8_t* record, uint16_t offset) {
    return uint32_t{record[offset]} | (uint32_t{record[offset + 1]} << 8) | (uint32_t{record[offset + 2]} << 16) |
           (uint32_t{record[offset + 3]} << 24);
}

namespace record_bytes_detail {

// value's sizeof(T) low bytes at record, least significant first.
template <typename T>
inline void putWhole(uint8_t* record, uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto whole = static_cast<T>(value);
        std::memcpy(record, &whole, sizeof whole);
    } else {
        for (size_t i = 0; i < sizeof(T); ++i) record[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace record_bytes_detail

// The Count low bytes of value at record, least significant first: one store for each power of
// two in Count.
template <size_t Count>
inline void putLowBytes(uint8_t* record, uint64_t value) {
    using record_bytes_detail::putWhole;
    static_assert(Count <= sizeof value);
    if constexpr (Count == sizeof value) {
        putWhole<uint64_t>(record, value);
    } else {
        if constexpr ((Count & 4) != 0) {
            putWhole<uint32_t>(record, value);
            record += 4;
            value >>= 32;
        }
        if constexpr ((Count & 2) != 0) {
            putWhole<uint16_t>(record, value);
            record += 2;
            value >>= 16;
        }
        if constexpr ((Count & 1) != 0) putWhole<uint8_t>(record, value);
    }
}
