/*
 * Asks the operator for a destination, then writes a title and one line per profile with its
 * level. The output pointer steers the whole run: it is null when the answer was empty or the open
 * failed, and then nothing is written. The profile nodes are consumed either way, so whatever
 * needs them must run before this.
 */
#include "users/level_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/output.h"
#include "platform/platform.h"
#include "run/outcome.h"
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

// Ignoring a null output lets the title loop run without a check of its own.
void put(plat::TextOutput* output, const char* text) {
    if (output != nullptr) output->write(text, std::strlen(text));
}

// A destination that could not be had or written: the host's words, or the failure alone.
void tell(const char* verb, const char* destination, const plat::OutputTrouble& trouble) {
    if (trouble.reason.empty())
        outcomeFailed();
    else
        outcomeReason(verb, destination, trouble.reason);
}

}  // namespace

void writeLevelReport(ProfileList& profiles) {
    conPrintf("Ready to write security profile -> security level report.\n");
    conPrintf("File or device to write report to:  ");
    char destination[conLineRoom(kDestinationMaxChars)] = {};
    conReadLine(destination, sizeof destination, kDestinationMaxChars);
    conPrintf("\n\n");

    // An empty answer names nothing, so nothing is opened. Any other destination that cannot
    // be had is told on standard error when the switch ends, and the switch counts as failed.
    plat::OutputTrouble trouble;
    plat::TextOutput* output = destination[0] != '\0' ? plat::textOutput().open(destination, trouble) : nullptr;
    if (output == nullptr && destination[0] != '\0') {
        if (trouble.convertedFile) {
            outcomeNotice(std::string("the report would overwrite ") + destination +
                          ", which this run converted; not written");
            outcomeFailed();
        } else {
            tell("open", destination, trouble);
        }
    }
    for (const char* line : kTitleLines) put(output, line);

    while (ProfileNode* node = profiles.first) {
        if (output != nullptr) {
            // A name of 11 characters fills the node with no zero behind it, so the copy has one
            // byte more to end the string.
            char name[kProfileNameSize + 1] = {};
            std::memcpy(name, node->name, kProfileNameSize);
            char line[96];
            // The precision prints at most 10 characters, so an 11-character name loses its last
            // one here.
            std::snprintf(line, sizeof line, "                              %-10.10s  -    %3d\n", name, node->level);
            put(output, line);
        }
        // The head moves on before the delete, so the list never starts at a freed node.
        profiles.first = node->next;
        delete node;
    }

    if (output != nullptr) {
        put(output, kFormFeed);
        // No write is checked on the way, so trouble is told from what close returns.
        if (!plat::textOutput().close(output, trouble)) tell("write", destination, trouble);
    }
}
