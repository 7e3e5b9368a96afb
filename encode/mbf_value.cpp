/*
 * Decodes the 4- and 8-byte reals from their bytes, lowest first, and answers questions about them
 * without decoding. A zero exponent byte reads as zero whatever the other bytes hold, so
 * mbfWellFormed is what tells a proper zero from a malformed one.
 */
#include "encode/mbf_value.h"

#include <cmath>

namespace {

using mbf::kExponentBias;
using mbf::kSignBit;
using mbf::kTopFractionBits;

// size bytes: the fraction in the bytes below the last, its top 7 bits beside the sign.
double mbfValue(const uint8_t* p, int size) {
    // The bytes 00 00 40 82 give exponent 130 and fraction 0x400000 of 23 bits, so 1.5 times 2 is
    // 3.
    const uint8_t exponent = p[size - 1];
    if (exponent == 0) return 0.0;
    double fraction = p[size - 2] & kTopFractionBits;
    for (int i = size - 3; i >= 0; --i) fraction = fraction * 256.0 + p[i];
    const int fractionBits = (size - 1) * 8 - 1;
    const double mantissa = 1.0 + std::ldexp(fraction, -fractionBits);
    const double value = std::ldexp(mantissa, exponent - kExponentBias);
    return (p[size - 2] & kSignBit) != 0 ? -value : value;
}

}  // namespace

double mbfSingleValue(const uint8_t* p) { return mbfValue(p, 4); }
double mbfDoubleValue(const uint8_t* p) { return mbfValue(p, 8); }

bool mbfWellFormed(const uint8_t* p, int size) {
    if (p[size - 1] != 0) return true;
    for (int i = 0; i < size - 1; ++i)
        if (p[i] != 0) return false;
    return true;
}

bool mbfIsWhole(const uint8_t* p, int size) {
    const uint8_t exponent = p[size - 1];
    if (exponent == 0) return true;
    if (exponent < kExponentBias) return false;  // between 0 and 1
    const int fractionBits = (size - 1) * 8 - 1;
    const int wholeBits = exponent - kExponentBias;  // of the fraction, those above the point
    // No fraction bit lies below the point here, and the shift count further down would be
    // negative.
    if (wholeBits >= fractionBits) return true;
    uint64_t fraction = p[size - 2] & kTopFractionBits;
    for (int i = size - 3; i >= 0; --i) fraction = (fraction << 8) | p[i];
    // For 2.5 (00 00 20 82) one fraction bit is whole; bit 21 is among the 22 left, so the result
    // is false.
    return (fraction & ((uint64_t{1} << (fractionBits - wholeBits)) - 1)) == 0;
}

bool mbfIsNegative(const uint8_t* p, int size) { return p[size - 1] != 0 && (p[size - 2] & kSignBit) != 0; }
