#include "users/profiles.h"

#include <cstring>
#include <new>

#include "encode/ascii_case.h"

namespace {


}  // namespace

ProfileList::~ProfileList() { clearProfiles(*this); }

// The match levelForProfile makes, without adding a node.
const ProfileNode* findProfile(const ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    for (const ProfileNode* node = profiles.first; node != nullptr; node = node->next)
        if (equalsIgnoringCase(node->name, characters, length)) return node;
    return nullptr;
}

uint8_t levelForProfile(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    ProfileNode* last = nullptr;
    for (ProfileNode* node = profiles.first; node != nullptr; node = node->next) {
        if (equalsIgnoringCase(node->name, characters, length)) return node->level;
        last = node;
    }
    auto* node = new (std::nothrow) ProfileNode;
    if (node == nullptr) return 0;
    std::memcpy(node->name, characters, length);
    if (last == nullptr) {
        node->level = 1;
        profiles.first = node;
    } else {
        node->level = last->level >= kHighestLevel ? kHighestLevel : static_cast<uint8_t>(last->level + 1);
        last->next = node;
    }
    return node->level;
}

uint8_t levelForProfile(ProfileList& profiles, const CountedString* profileName) {
    return levelForProfile(profiles, profileName + 1, profileName[0]);
}

void clearProfiles(ProfileList& profiles) {
    while (profiles.first != nullptr) {
        ProfileNode* node = profiles.first;
        profiles.first = node->next;
        delete node;
    }
}
