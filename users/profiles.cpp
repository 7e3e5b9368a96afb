#include "users/profiles.h"

#include <cstring>
#include <new>

namespace {

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool sameStart(const uint8_t* stored, const uint8_t* characters, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i)
        if (upper(stored[i]) != upper(characters[i])) return false;
    return true;
}

}  // namespace

ProfileList::~ProfileList() { clearProfiles(*this); }

uint8_t levelForProfile(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    ProfileNode* last = nullptr;
    for (ProfileNode* node = profiles.first; node != nullptr; node = node->next) {
        if (sameStart(node->name, characters, length)) return node->level;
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
