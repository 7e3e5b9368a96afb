// Numbers inside record buffers, least significant byte first.
#pragma once
#include <cstdint>

inline void putWord(uint8_t* record, uint16_t offset, uint16_t value) {
    record[offset] = static_cast<uint8_t>(value & 0xFF);
    record[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t readWord(const uint8_t* record, uint16_t offset) {
    return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}

inline uint32_t readDword(const uint8_t* record, uint16_t offset) {
    return uint32_t{record[offset]} | (uint32_t{record[offset + 1]} << 8) | (uint32_t{record[offset + 2]} << 16) |
           (uint32_t{record[offset + 3]} << 24);
}
