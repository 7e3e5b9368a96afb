#include "app/dispatch.h"

#include <cstring>
#include <string>

#include "console/config.h"
#include "console/output.h"
#include "encode/ascii_case.h"
#include "fileio/dospath.h"
#include "fileio/handlers.h"
#include "msgs/convert.h"
#include "platform/platform.h"
#include "run/convlog.h"
#include "run/outcome.h"
#include "run/switch_run.h"
#include "users/convert.h"

namespace {

struct Switch {
    const char* keyword;
    int length;
    void (*convert)(const char* parameters);
};

// Compares the argument's characters behind '/' with keyword, ignoring the case of a..z;
// an argument that ends first is unequal.
bool matchesKeyword(const char* text, const char* keyword, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] == '\0' || asciiUpper(text[i]) != keyword[i]) return false;
    return true;
}

constexpr const char* kBannerFirstLine = "ZANTEX 1.02 -> Wildcat! 3.5 to Corvane 14.5a conversion\n";
constexpr int kExitUsage = 1;
constexpr int kExitDone = 0;
constexpr int kExitSwitchFailed = 2;
constexpr const char* kStrictExitVariable = "ZANTEX_STRICT_EXIT";

void printBanner() {
    conPrintf("%s", kBannerFirstLine);
    conPrintf("               utility for user files and message bases\n\n");
}

void printUsage() {
    conPrintf("Usage:  ZANTEX /PARAMETER[;SUBPARAMETER[...]]\n\n");
    conPrintf("Valid parameters:\n\n");
    conPrintf("   /USERS;WCUSERS;CVNUSERS\n");
    conPrintf("   /MSGS;WCPATH;WCCONFNUM;CVNMSGS\n\n");
    conPrintf("NOTES:  WCUSERS & CVNUSERS are the complete pathnames (ie, C:\\CVN\\MAIN\\USERS)\n");
    conPrintf("             of the user files for Wildcat! and Corvane, respectively.\n");
    conPrintf("        WCPATH is the home directory of Wildcat! (ie, C:\\WC30).\n");
    conPrintf("        WCCONFNUM is the Wildcat! conference number to export messages from.\n");
    conPrintf("        CVNMSGS is the complete pathname of the message file for Corvane\n");
    conPrintf("             where the messages should be imported into.\n");
}

// What --help adds to the usage text for an operator at a shell, not a DOS prompt.
void printHelpNotes() {
    conPrintf("\nIn a shell, quote each switch, since ; ends a command there:\n");
    conPrintf("   zantex '/USERS;C:\\WC30\\USERS;C:\\CVN\\MAIN\\USERS'\n");
    conPrintf("DOS drive paths such as C:\\WC30 need ZANTEX_DRIVES, mapping drive letters to\n");
    conPrintf("host folders: export ZANTEX_DRIVES='C=/srv/bbs/c'. Other paths are host paths.\n");
    conPrintf("See zantex(1).\n");
}

// Only the exact value 1 asks for it, so that a stray setting never changes what a script sees.
bool strictExit() {
    const char* value = plat::process().environment(kStrictExitVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

constexpr Switch kSwitches[] = {
    {kUsersSwitch, static_cast<int>(sizeof kUsersSwitch - 1), convertUsers},
    {kMsgsSwitch, static_cast<int>(sizeof kMsgsSwitch - 1), convertMessages},
};

// The switch whose keyword text starts with, or nullptr.
const Switch* switchNamed(const char* text) {
    for (const Switch& entry : kSwitches)
        if (matchesKeyword(text, entry.keyword, entry.length)) return &entry;
    return nullptr;
}

// Passed over as before, but said: a mistyped switch would otherwise leave only the banner.
// The warning is a run of its own, without a switch's header in the log.
void warnUnknownSwitch(const char* argument) {
    runBegin();
    outcomeWarning(std::string("unknown switch ") + argument + ": passed over (the switches are /" + kUsersSwitch +
                   " and /" + kMsgsSwitch + ")");
    convlogEnd();
}

}  // namespace

ZantexRequest zantexRequest(int argc, char** argv) {
    if (argc != 2) return ZantexRequest::Conversion;
    const char* only = argv[1];
    if (std::strcmp(only, "--help") == 0 || std::strcmp(only, "-h") == 0) return ZantexRequest::Help;
    if (std::strcmp(only, "--version") == 0) return ZantexRequest::Version;
    return ZantexRequest::Conversion;
}

int zantexMain(int argc, char** argv) {
    // Asked for a text only: no screen, no banner, nothing converted.
    switch (zantexRequest(argc, argv)) {
    case ZantexRequest::Help:
        printUsage();
        printHelpNotes();
        return kExitDone;
    case ZantexRequest::Version: conPrintf("%s", kBannerFirstLine); return kExitDone;
    case ZantexRequest::Conversion: break;
    }
    conInit();
    sysInstallHandlers();
    // Operator conveniences, each off unless its setting is there.
    dosPathsLoad();
    convlogLoad();
    conClearScreen();
    printBanner();
    if (argc < 2) {
        printUsage();
        return kExitUsage;
    }
    const bool strict = strictExit();
    bool anyFailed = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // An option-like word, or what would be a switch with a '/' in front (matched the same
        // way, so USERS.OLD counts), is a mistake; other words are not.
        if (argument[0] != '/') {
            if (argument[0] == '-' || switchNamed(argument) != nullptr) {
                warnUnknownSwitch(argument);
                anyFailed = true;
            }
            continue;
        }
        const Switch* entry = switchNamed(argument + 1);
        if (entry == nullptr) {
            warnUnknownSwitch(argument);
            anyFailed = true;
            continue;
        }
        // The character right behind the keyword is skipped unseen; none there: empty text.
        const char* behind = argument + 1 + entry->length;
        const char* parameters = *behind == '\0' ? behind : behind + 1;
        switchBegin(entry->keyword, parameters);
        entry->convert(parameters);
        anyFailed = switchEnd() || anyFailed;
    }
    return strict && anyFailed ? kExitSwitchFailed : kExitDone;
}
