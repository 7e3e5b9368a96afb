/*
 * Shapes text for the listing: putWithin folds long lines, numberText gives reals a short form
 * without an exponent, and columnsBeyond tells how far a number overruns its column. They share no
 * state.
 */
#include "inspect/listing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kContinuation = "    ";
constexpr double kLargestShown = 1e11;
constexpr double kSmallDecimalsBelow = 1e8;
constexpr int kDecimals = 3;
constexpr double kSmallestShown = 0.001;

bool isWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

}  // namespace

void putWithin(Writer& out, const char* line) {
    std::string rest(line);
    size_t width = kListingWidth;
    while (rest.size() > width) {
        // The search includes the position just past the last column, so a word that ends exactly
        // there stays whole.
        size_t cut = rest.rfind(' ', width);
        // A cut at 0 would remove no text before the break, so the line is split at full width
        // instead.
        if (cut == std::string::npos || cut == 0) cut = width;
        out.put(rest.data(), cut);
        out.put('\n');
        rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
        out.put(kContinuation);
        // Later lines hold 75 characters, as the indent takes 4 of the 79.
        width = kListingWidth - std::strlen(kContinuation);
    }
    out.put(rest);
    out.put('\n');
}

size_t numberText(char* buffer, size_t size, double value) {
    if (!(std::fabs(value) < kLargestShown)) {
        std::snprintf(buffer, size, "%s", value > 0 ? "over 10^11" : "under -10^11");
    } else if (isWhole(value)) {
        // Without printf, which is slow at reals: a listing shows a number on every line.
        const auto whole = static_cast<long long>(value);
        auto magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
        // Values here are below 10^11, so 11 digits and a sign fit.
        char digits[16];
        size_t n = 0;
        do {
            // Digits come lowest first: -120 is stored as "021-" and copied out backwards.
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (whole < 0) digits[n++] = '-';
        size_t length = 0;
        while (n > 0 && length + 1 < size) buffer[length++] = digits[--n];
        buffer[length] = '\0';
        return length;
    } else if (std::fabs(value) < kSmallestShown) {
        std::snprintf(buffer, size, "%s", value > 0 ? "under 0.001" : "over -0.001");
    } else {
        // 1234.5 gives "1234.500", but 123456789.5 keeps one decimal.
        std::snprintf(buffer, size, "%.*f", std::fabs(value) < kSmallDecimalsBelow ? kDecimals : 1, value);
    }
    return std::strlen(buffer);
}

size_t columnsBeyond(unsigned long long value, size_t width) {
    // Starts at 1 because 0 takes a column too; 1234 in width 3 gives 1.
    size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits > width ? digits - width : 0;
}
