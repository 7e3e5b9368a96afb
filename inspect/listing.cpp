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

}  // namespace

void putWithin(Writer& out, const char* line) {
    std::string rest(line);
    size_t width = kListingWidth;
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        out.put(rest.data(), cut);
        out.put('\n');
        rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
        out.put(kContinuation);
        width = kListingWidth - std::strlen(kContinuation);
    }
    out.put(rest);
    out.put('\n');
}

void groupedNumber(char* buffer, size_t size, unsigned long long value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%llu", value);
    std::string grouped;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    std::snprintf(buffer, size, "%s", grouped.c_str());
}

bool isWhole(double value) { return std::isfinite(value) && value == std::floor(value); }

void numberText(char* buffer, size_t size, double value) {
    if (!(std::fabs(value) < kLargestShown)) {
        std::snprintf(buffer, size, "%s", value > 0 ? "over 10^11" : "under -10^11");
    } else if (isWhole(value)) {
        std::snprintf(buffer, size, "%.0f", value);
    } else if (std::fabs(value) < kSmallestShown) {
        std::snprintf(buffer, size, "%s", value > 0 ? "under 0.001" : "over -0.001");
    } else {
        std::snprintf(buffer, size, "%.*f", std::fabs(value) < kSmallDecimalsBelow ? kDecimals : 1, value);
    }
}

size_t columnsBeyond(unsigned long long value, size_t width) {
    size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits > width ? digits - width : 0;
}
