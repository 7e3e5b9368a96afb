#include "dosbox/settings.h"

#include <cstdlib>

namespace bridge {

namespace {

// A week is far beyond any export; a larger value is taken as a typing error.
constexpr long kLongestTimeoutSeconds = 86400L * 7;

bool parseSeconds(const char* text, long* seconds) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0 || value > kLongestTimeoutSeconds) return false;
    *seconds = value;
    return true;
}

}  // namespace

BridgeSettings readSettings() {
    BridgeSettings settings;
    const char* drives = std::getenv("ZANTEX_DRIVES");
    if (drives != nullptr) settings.drives = parseDriveMap(drives, &settings.badDriveEntries);
    if (const char* home = std::getenv("WCHOME"); home != nullptr && *home != '\0') {
        settings.homeSet = true;
        settings.home = home;
    }
    if (const char* tool = std::getenv("ZANTEX_DOS_TOOL"); tool != nullptr) settings.tool = tool;
    if (const char* timeout = std::getenv("ZANTEX_DOS_TIMEOUT"); timeout != nullptr)
        settings.timeoutBad = !parseSeconds(timeout, &settings.timeoutSeconds);
    return settings;
}

bool isDosPath(const std::string& home) {
    if (home.size() < 2 || home[1] != ':') return false;
    const char letter = home[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace bridge
