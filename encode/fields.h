// Fixed-width text fields, counted strings and Microsoft Binary Format reals (encode/mbf_value.h
// reads them back).
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Sixteen bytes side by side for the text fields (the compiler's vector extension:
// SSE2 on x86-64, NEON on ARM, plain bytes elsewhere). A field of up to 32 characters is one
// piece or two; which of its lanes hold characters and which spaces is read from rows of masks
// made at compile time, so no length is spread across lanes at run time.
namespace textpiece {

using Piece = uint8_t __attribute__((vector_size(kFieldPiece)));
inline constexpr size_t kLanes = kFieldPiece;
inline constexpr size_t kMaxWidth = 2 * kLanes;

inline Piece load(const uint8_t* at) {
    Piece piece;
    std::memcpy(&piece, at, kLanes);
    return piece;
}
inline void store(uint8_t* at, Piece piece) { std::memcpy(at, &piece, kLanes); }

// As asciiUpper does each byte: a..z are the bytes that, moved so that 'a' becomes -128, lie
// below -128 + 26 when read as signed (SSE2 compares bytes signed only).
inline Piece upper(Piece piece) {
    using Signed = int8_t __attribute__((vector_size(kLanes)));
    const auto moved = reinterpret_cast<Signed>(piece + static_cast<uint8_t>(0x80 - 'a'));
    const auto lower = reinterpret_cast<Piece>(moved < static_cast<int8_t>(-0x80 + 26));
    return piece - (lower & static_cast<uint8_t>(kAsciiCaseDistance));
}

// A load from an address known to be 16-byte aligned, which an operation can take straight from
// memory.
inline Piece loadAligned(const uint8_t* at) {
    return load(static_cast<const uint8_t*>(__builtin_assume_aligned(at, kLanes)));
}

// The masks of the pieces of fields up to 32 wide: a row for each count n (0 to 32) of lanes
// that hold characters, and in a row, for each piece start of Starts, that piece's lanes: ones
// in the lanes below n (kept), spaces in the others (blank). Aligned, so that an operation takes
// each straight from memory.
template <auto Starts>
struct LaneMasks {
    static_assert(Starts.size() > 0);
    struct alignas(kLanes) Row {
        uint8_t kept[Starts.size()][kLanes];
        uint8_t blank[Starts.size()][kLanes];
    };
    // The rows, and where in them the row lies for the characters a field of at most 32 takes
    // of a counted text by its length byte: none for a length byte of 128 or more, as
    // copyToField leaves the field blank then. One object, so one address reaches both.
    struct Tables {
        std::array<Row, kMaxWidth + 1> rows;
        std::array<uint16_t, 256> rowAtByLength;
    };
    static constexpr Tables kTables = [] {
        Tables tables{};
        for (size_t n = 0; n <= kMaxWidth; ++n)
            for (size_t s = 0; s < Starts.size(); ++s)
                for (size_t lane = 0; lane < kLanes; ++lane) {
                    const bool kept = Starts[s] + lane < n;
                    tables.rows[n].kept[s][lane] = kept ? 0xFF : 0;
                    tables.rows[n].blank[s][lane] = kept ? 0 : ' ';
                }
        for (size_t length = 0; length < tables.rowAtByLength.size(); ++length) {
            const size_t taken = length >= kLengthUnusable ? 0 : length < kMaxWidth ? length : kMaxWidth;
            tables.rowAtByLength[length] = static_cast<uint16_t>(taken * sizeof(Row));
        }
        return tables;
    }();
    static const Row& row(size_t n) { return kTables.rows[n]; }
    static const Row& rowForLength(uint8_t lengthByte) {
        const auto* rows = reinterpret_cast<const uint8_t*>(kTables.rows.data());
        return *reinterpret_cast<const Row*>(rows + kTables.rowAtByLength[lengthByte]);
    }
    // The characters taken for a length byte.
    static size_t taken(uint8_t lengthByte) { return kTables.rowAtByLength[lengthByte] / sizeof(Row); }

    static constexpr size_t column(size_t start) {
        size_t s = 0;
        while (s < Starts.size() && Starts[s] != start) ++s;
        return s;
    }
    template <size_t Start>
    static Piece kept(const Row& row) {
        static_assert(column(Start) < Starts.size(), "a piece start without its masks");
        return loadAligned(row.kept[column(Start)]);
    }
    template <size_t Start>
    static Piece blank(const Row& row) {
        static_assert(column(Start) < Starts.size(), "a piece start without its masks");
        return loadAligned(row.blank[column(Start)]);
    }
};

// One bit a lane, lane 0 the lowest: the lanes of piece that are zero.
inline uint32_t zeroLanes(Piece piece) {
    const auto zero = reinterpret_cast<Piece>(piece == static_cast<uint8_t>(0));
#if defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(zero)));
#else
    uint32_t bits = 0;
    for (size_t i = 0; i < kLanes; ++i) bits |= uint32_t{zero[i] & 1u} << i;
    return bits;
#endif
}

// Whether a and b hold the same bytes.
inline bool samePiece(Piece a, Piece b) {
#if defined(__SSE2__)
    return _mm_movemask_epi8(_mm_cmpeq_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b))) == 0xFFFF;
#else
    return std::memcmp(&a, &b, kLanes) == 0;
#endif
}

// The lowest eight lanes as a number, lane 0 its lowest byte.
inline uint64_t lowHalf(Piece piece) {
    using Halves = uint64_t __attribute__((vector_size(kLanes)));
    return reinterpret_cast<Halves>(piece)[std::endian::native == std::endian::little ? 0 : 1];
}

// Where a field's second piece starts: the last 16 of its lanes (none for 16 or fewer).
constexpr size_t secondPieceStart(size_t width) { return width > kLanes ? width - kLanes : 0; }
// Bytes putField writes for a field of width.
constexpr size_t putFieldSpan(size_t width) { return width < kLanes ? kLanes : width; }

// The field of Width at dest from chars, of which the first n are characters (row is the masks'
// row n): those upper-cased, the rest spaces, as copyTextToField makes it. chars is read for
// max(Width, 16) bytes. A field of 16 or more is two pieces that overlap and ends where it
// ends; a narrower one is one whole piece, so the bytes behind it up to 16 are written too.
template <uint16_t Width, typename Masks>
[[gnu::always_inline]] inline void putField(uint8_t* dest, const uint8_t* chars, const typename Masks::Row& row) {
    static_assert(Width > 0 && Width <= kMaxWidth);
    constexpr size_t kSecond = secondPieceStart(Width);
    store(dest, (upper(load(chars)) & Masks::template kept<0>(row)) | Masks::template blank<0>(row));
    if constexpr (kSecond != 0) {
        store(dest + kSecond, (upper(load(chars + kSecond)) & Masks::template kept<kSecond>(row)) |
                                  Masks::template blank<kSecond>(row));
    }
}

}  // namespace textpiece

// As copyTextToField for a field of Width, in pieces of sixteen bytes: chars must be readable for
// fieldReadSpan(Width) bytes, whatever length is; the bytes past length become spaces.
// Inline: it runs for every text field of every record, with the width known where it is called.
template <uint16_t Width>
[[gnu::always_inline]] inline void copyWordsToField(uint8_t* dest, const uint8_t* chars, size_t length) {
    using textpiece::Piece;
    static_assert(Width < 256 - kFieldPiece, "lane numbers are bytes");
    constexpr size_t kPieces = fieldReadSpan(Width) / kFieldPiece;
    constexpr Piece kLanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    if (length > Width) length = Width;
    const auto kept = static_cast<uint8_t>(length);
    uint8_t made[kPieces * kFieldPiece];
    for (size_t p = 0; p < kPieces; ++p) {
        const Piece piece = textpiece::load(chars + p * kFieldPiece);
        const auto keep = reinterpret_cast<Piece>(kLanes + static_cast<uint8_t>(p * kFieldPiece) < kept);
        textpiece::store(made + p * kFieldPiece,
                         textpiece::upper((piece & keep) | (static_cast<uint8_t>(' ') & ~keep)));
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

namespace fields_detail {

// Two 8-byte MBF reals of values times 2^Scale, exact, one a lane: the double of a 32-bit value
// holds it exactly and normalized, so its 52 fraction bits are the top of the 55 MBF ones and
// its exponent, moved to the MBF bias and raised by Scale, is the MBF exponent. No loop, no
// count of leading zeros, and both lanes made by the same instructions.
using MbfLanes = uint64_t __attribute__((vector_size(16)));
template <int Scale>
inline MbfLanes mbfDoublesScaled(int32_t first, int32_t second) {
    using Reals = double __attribute__((vector_size(16)));
    static_assert(std::numeric_limits<double>::is_iec559);
    constexpr int kRealBias = 1023;
    constexpr int kRealFractionBits = 52;
    constexpr int kMbfFractionBits = 55;
    static_assert(Scale + mbf::kExponentBias > 0 && 31 + Scale + mbf::kExponentBias < 256);
#if defined(__SSE2__)
    const auto reals = reinterpret_cast<Reals>(_mm_cvtepi32_pd(_mm_set_epi32(0, 0, second, first)));
#else
    using Values = int32_t __attribute__((vector_size(8)));
    const Reals reals = __builtin_convertvector((Values{first, second}), Reals);
#endif
    const auto real = reinterpret_cast<MbfLanes>(reals);
    // The exponent field re-biased (it stays positive, so the sign bit above it is untouched).
    const MbfLanes biased = real + (static_cast<uint64_t>(Scale + mbf::kExponentBias - kRealBias) << kRealFractionBits);
    // The fraction moved up 3 bits, the exponent (shifted out of the top of the first term with
    // the sign) added there once more, which puts it a bit higher, in the top byte.
    MbfLanes bits =
        (biased << (kMbfFractionBits - kRealFractionBits)) + (biased >> kRealFractionBits << kMbfFractionBits);
    bits |= real >> 63 << kMbfFractionBits;
    return bits & reinterpret_cast<MbfLanes>(reals != 0.0);  // zero is eight zero bytes
}

inline void putMbfLane(uint8_t* dest, uint64_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(dest, &bits, sizeof bits);
    } else {
        for (size_t i = 0; i < sizeof bits; ++i) dest[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

}  // namespace fields_detail

// The 8-byte MBF real of value times 2^Scale at dest (exact).
template <int Scale>
inline void toMbfDoubleScaled(uint8_t* dest, int32_t value) {
    fields_detail::putMbfLane(dest, fields_detail::mbfDoublesScaled<Scale>(value, value)[0]);
}
// The same for two values at once.
template <int Scale>
inline void toMbfDoublesScaled(uint8_t* firstDest, int32_t first, uint8_t* secondDest, int32_t second) {
    const fields_detail::MbfLanes bits = fields_detail::mbfDoublesScaled<Scale>(first, second);
    fields_detail::putMbfLane(firstDest, bits[0]);
    fields_detail::putMbfLane(secondDest, bits[1]);
}
