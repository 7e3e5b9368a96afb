/*
 * Reads the environment once into a BridgeSettings that starts out holding the defaults. A bad
 * timeout or cycles value only raises its flag and leaves the default standing, so the run goes on
 * and main reports it.
 */
#include "dosbox/settings.h"

#include <cstdlib>
#include <string>

namespace bridge {

namespace {

// A week is far beyond any export; a larger value is taken as a typing error.
constexpr long kLongestTimeoutSeconds = 86400L * 7;
// DOSBox's own bounds for a fixed rate of cycles per millisecond.
constexpr long kFewestCycles = 100;
constexpr long kMostCycles = 2000000000L;

// strtol would accept leading blanks and a sign, so the first character must be a digit. "60s"
// fails because parsing stops at the s. A number too large for long comes back as LONG_MAX, which
// is above both upper limits used here, so errno need not be read. *number changes only on
// success.
bool parseNumber(const char* text, long lowest, long highest, long* number) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < lowest || value > highest) return false;
    *number = value;
    return true;
}

}  // namespace

BridgeSettings readSettings() {
    BridgeSettings settings;
    const char* drives = std::getenv("ZANTEX_DRIVES");
    if (drives != nullptr) settings.drives = parseDriveMap(drives, &settings.badDriveEntries);
    // An empty WCHOME counts as unset.
    if (const char* home = std::getenv("WCHOME"); home != nullptr && *home != '\0') {
        settings.homeSet = true;
        settings.home = home;
    }
    if (const char* tool = std::getenv("ZANTEX_DOS_TOOL"); tool != nullptr) settings.tool = tool;  // "" = search
    if (const char* timeout = std::getenv("ZANTEX_DOS_TIMEOUT"); timeout != nullptr && *timeout != '\0')
        settings.timeoutBad = !parseNumber(timeout, 1, kLongestTimeoutSeconds, &settings.timeoutSeconds);
    if (const char* cycles = std::getenv("ZANTEX_DOS_CYCLES"); cycles != nullptr && *cycles != '\0') {
        long rate = 0;
        // The match is exact: "MAX" falls through to parseNumber, fails there and sets cyclesBad,
        // while "5000" gives "fixed 5000".
        if (std::string(cycles) == "max")
            settings.cycles = "max";
        else if (parseNumber(cycles, kFewestCycles, kMostCycles, &rate))
            settings.cycles = "fixed " + std::to_string(rate);
        else
            settings.cyclesBad = true;
    }
    return settings;
}

// Only the first two characters decide: "C:" and "c:WC" are DOS paths, "/srv/wc" is not.
bool isDosPath(const std::string& home) {
    if (home.size() < 2 || home[1] != ':') return false;
    const char letter = home[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace bridge
