// Fixed-width text fields, counted strings and Microsoft Binary Format reals (encode/mbf_value.h
// reads them back).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encode/ascii_case.h"
#include "encode/mbf_value.h"

// Byte 0 holds the length L, bytes 1..L the characters; no terminator.
using CountedString = uint8_t;
// A length byte with its top bit set counts as empty: copyToField leaves the field blank.
inline constexpr uint8_t kLengthUnusable = 0x80;

// Stores src left-aligned in width bytes of dest, space-filled, a..z upper-cased.
void copyToField(uint8_t* dest, const CountedString* src, int16_t width);
// The same for length characters at chars, a length already bounded by the caller (no length
// byte to test): the first min(length, width) of them upper-cased, then spaces.
void copyTextToField(uint8_t* dest, const uint8_t* chars, size_t length, size_t width);

// Bytes copyWordsToField reads for a field of width: the width rounded up to whole pieces.
inline constexpr size_t kFieldPiece = 16;
constexpr size_t fieldReadSpan(size_t width) { return (width + kFieldPiece - 1) / kFieldPiece * kFieldPiece; }

// The same for a field of Width, in pieces of sixteen bytes: chars must be readable for
// fieldReadSpan(Width) bytes, whatever length is; the bytes past length become spaces.
// Inline: it runs for every text field of every record, with the width known where it is called.
template <uint16_t Width>
[[gnu::always_inline]] inline void copyWordsToField(uint8_t* dest, const uint8_t* chars, size_t length) {
    // Sixteen bytes side by side (the compiler's vector extension: SSE2 on x86-64, NEON on ARM).
    using Piece = uint8_t __attribute__((vector_size(kFieldPiece)));
    static_assert(Width < 256 - kFieldPiece, "lane numbers are bytes");
    constexpr size_t kPieces = fieldReadSpan(Width) / kFieldPiece;
    constexpr Piece kLanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    if (length > Width) length = Width;
    const auto kept = static_cast<uint8_t>(length);
    uint8_t made[kPieces * kFieldPiece];
    for (size_t p = 0; p < kPieces; ++p) {
        Piece piece;
        std::memcpy(&piece, chars + p * kFieldPiece, kFieldPiece);
        const auto keep = reinterpret_cast<Piece>(kLanes + static_cast<uint8_t>(p * kFieldPiece) < kept);
        piece = (piece & keep) | (static_cast<uint8_t>(' ') & ~keep);
        // a..z are the bytes that lie less than 26 above 'a'; as asciiUpper does each of them.
        const auto lower = reinterpret_cast<Piece>(static_cast<Piece>(piece - static_cast<uint8_t>('a')) < 26);
        piece -= lower & static_cast<uint8_t>(kAsciiCaseDistance);
        std::memcpy(made + p * kFieldPiece, &piece, kFieldPiece);
    }
    std::memcpy(dest, made, Width);
}
namespace fields_detail {

using mbf::kExponentBias;
using mbf::kSignBit;

// Writes an MBF real of ByteCount bytes (4 or 8) for a magnitude below 2^63. Inline: every
// record has a few of them.
template <int ByteCount>
void toMbf(uint8_t* dest, bool negative, uint64_t magnitude) {
    uint64_t bits = 0;
    if (magnitude != 0) {
        constexpr int kFractionBits = ByteCount * 8 - 9;
        const int top = 63 - std::countl_zero(magnitude);
        uint64_t fraction = magnitude - (uint64_t{1} << top);
        if (top > kFractionBits)
            fraction >>= (top - kFractionBits);  // truncated toward zero, never rounded
        else
            fraction <<= (kFractionBits - top);
        bits = fraction | uint64_t{static_cast<uint8_t>(top + kExponentBias)} << (8 * (ByteCount - 1));
        if (negative) bits |= uint64_t{kSignBit} << (8 * (ByteCount - 2));
    }
    for (int i = 0; i < ByteCount; ++i) dest[i] = static_cast<uint8_t>(bits >> (8 * i));
}

inline uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace fields_detail

// The 4-byte MBF real of value at dest (truncated toward zero beyond 24 bits).
inline void toMbfSingle(uint8_t* dest, int32_t value) {
    fields_detail::toMbf<4>(dest, value < 0, fields_detail::magnitudeOf(value));
}
// The 8-byte MBF real of value at dest (exact).
inline void toMbfDouble(uint8_t* dest, int32_t value) {
    fields_detail::toMbf<8>(dest, value < 0, fields_detail::magnitudeOf(value));
}
// The 8-byte MBF real of a 64-bit whole number (exact up to 2^56).
inline void toMbfDoubleWide(uint8_t* dest, int64_t value) {
    fields_detail::toMbf<8>(dest, value < 0, fields_detail::magnitudeOf(value));
}
