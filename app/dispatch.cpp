#include "app/dispatch.h"

#include <cstring>

#include "console/config.h"
#include "console/output.h"
#include "encode/ascii_case.h"
#include "fileio/dospath.h"
#include "fileio/handlers.h"
#include "msgs/convert.h"
#include "platform/platform.h"
#include "run/convlog.h"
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

// Only the exact value 1 asks for it, so that a stray setting never changes what a script sees.
bool strictExit() {
    const char* value = plat::process().environment(kStrictExitVariable);
    return value != nullptr && std::strcmp(value, "1") == 0;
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
        return kExitDone;
    case ZantexRequest::Version:
        conPrintf("%s", kBannerFirstLine);
        return kExitDone;
    case ZantexRequest::Conversion:
        break;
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
    const Switch switches[] = {
        {kUsersSwitch, static_cast<int>(sizeof kUsersSwitch - 1), convertUsers},
        {kMsgsSwitch, static_cast<int>(sizeof kMsgsSwitch - 1), convertMessages},
    };
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '/') continue;
        for (const auto& entry : switches) {
            if (!matchesKeyword(argument + 1, entry.keyword, entry.length)) continue;
            // The character right behind the keyword is skipped unseen; none there: empty text.
            const char* behind = argument + 1 + entry.length;
            const char* parameters = *behind == '\0' ? behind : behind + 1;
            switchBegin(entry.keyword, parameters);
            entry.convert(parameters);
            anyFailed = switchEnd() || anyFailed;
            break;
        }
    }
    return strict && anyFailed ? kExitSwitchFailed : kExitDone;
}
