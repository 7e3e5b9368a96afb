#include "users/level_report.h"

#include <cstdio>
#include <cstring>

#include "console/output.h"
#include "platform/platform.h"
#include "users/profiles.h"

namespace {

constexpr int kDestinationMaxChars = 9;
constexpr char kFormFeed[] = "\f";

constexpr const char* kTitleLines[] = {
    "                ZANTEX Security Profile -> Security Level Report\n",
    "                ================================================\n\n",
    "                              Name        -  Level\n",
    "                              --------------------\n",
};

void put(plat::TextOutput* output, const char* text) {
    if (output != nullptr) output->write(text, std::strlen(text));
}

}  // namespace

void writeLevelReport(ProfileList& profiles) {
    conPrintf("Ready to write security profile -> security level report.\n");
    conPrintf("File or device to write report to:  ");
    char destination[conLineRoom(kDestinationMaxChars)] = {};
    conReadLine(destination, sizeof destination, kDestinationMaxChars);
    conPrintf("\n\n");

    // An empty answer names nothing, so nothing is opened.
    plat::TextOutput* output = destination[0] != '\0' ? plat::textOutput().open(destination) : nullptr;
    for (const char* line : kTitleLines) put(output, line);

    while (ProfileNode* node = profiles.first) {
        if (output != nullptr) {
            char name[kProfileNameSize + 1] = {};
            std::memcpy(name, node->name, kProfileNameSize);
            char line[96];
            std::snprintf(line, sizeof line, "                              %-10.10s  -    %3d\n", name,
                          node->level);
            put(output, line);
        }
        profiles.first = node->next;
        delete node;
    }

    if (output != nullptr) {
        put(output, kFormFeed);
        plat::textOutput().close(output);
    }
}
