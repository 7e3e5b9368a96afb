#include "app/dispatch.h"

#include "console/config.h"
#include "console/output.h"
#include "fileio/convlog.h"
#include "fileio/dospath.h"
#include "fileio/handlers.h"
#include "msgs/convert.h"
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
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\0') return false;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

void printBanner() {
    conPrintf("ZANTEX 1.02 -> Wildcat! 3.5 to Corvane 14.5a conversion\n");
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

}  // namespace

int zantexMain(int argc, char** argv) {
    conInit();
    sysInstallHandlers();
    // Operator conveniences, each off unless its setting is there.
    dosPathsLoad();
    convlogLoad();
    conClearScreen();
    printBanner();
    if (argc < 2) {
        printUsage();
        return 1;
    }
    const Switch switches[] = {
        {"USERS", 5, convertUsers},
        {"MSGS", 4, convertMessages},
    };
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '/') continue;
        for (const auto& entry : switches) {
            if (!matchesKeyword(argument + 1, entry.keyword, entry.length)) continue;
            // The character right behind the keyword is skipped unseen; none there: empty text.
            const char* behind = argument + 1 + entry.length;
            const char* parameters = *behind == '\0' ? behind : behind + 1;
            convlogBegin(entry.keyword, parameters);
            entry.convert(parameters);
            convlogEnd();
            break;
        }
    }
    return 0;
}
