// Security profile names numbered as security levels in the order they first appear.
#pragma once
#include <cstddef>
#include <cstdint>

#include "encode/fields.h"

inline constexpr uint16_t kProfileNameSize = 11;
inline constexpr uint8_t kHighestLevel = 254;

struct ProfileNode {
    uint8_t name[kProfileNameSize] = {};  // as first met, zero-filled
    uint8_t level = 0;
    ProfileNode* next = nullptr;
};

// The profiles of one run, in the order of first appearance. The run owns it and hands it to
// the mapping, the log and the report; the report empties it, and whatever is left when it
// goes is freed with it.
struct ProfileList {
    ProfileNode* first = nullptr;

    // Levels of names met before, by the upper-cased name and its length: a user file names the
    // same few profiles again and again, and nodes are only ever added behind the others, so the
    // node a name matches first never changes. level 0: an empty slot.
    struct Remembered {
        uint8_t name[16] = {};
        uint16_t length = 0;
        uint8_t level = 0;
    };
    static constexpr size_t kRememberedSlots = 64;
    Remembered remembered[kRememberedSlots] = {};

    ProfileList() = default;
    ~ProfileList();
    ProfileList(const ProfileList&) = delete;
    ProfileList& operator=(const ProfileList&) = delete;
};

// The node a profile name of length characters matches: the first whose name begins with
// those characters (a to z equal to A to Z), names longer than a node holds by their first 11;
// nullptr when none does.
const ProfileNode* findProfile(const ProfileList& profiles, const uint8_t* characters, uint16_t length);
// The level for a profile name of length characters (0 when no node could be made).
// Names longer than a node holds are stored and matched by their first 11 characters.
uint8_t levelForProfile(ProfileList& profiles, const uint8_t* characters, uint16_t length);
// The same for a counted profile name.
uint8_t levelForProfile(ProfileList& profiles, const CountedString* profileName);

// Unlinks and frees every node.
void clearProfiles(ProfileList& profiles);
