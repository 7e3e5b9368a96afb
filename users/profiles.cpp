#include "users/profiles.h"

#include <cstring>
#include <new>

#include "encode/ascii_case.h"

namespace {

// The slot for an upper-cased name of length characters.
size_t slotFor(const uint8_t (&name)[16], uint16_t length) {
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, name, sizeof low);
    std::memcpy(&high, name + sizeof low, sizeof high);
    const uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15) ^ length) * 0xFF51AFD7ED558CCD;
    return static_cast<size_t>(mixed >> 58) % ProfileList::kRememberedSlots;
}

uint8_t findOrAdd(ProfileList& profiles, const uint8_t* characters, uint16_t length);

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
    uint8_t name[16] = {};
    for (uint16_t i = 0; i < length; ++i) name[i] = asciiUpper(characters[i]);
    ProfileList::Remembered& slot = profiles.remembered[slotFor(name, length)];
    if (slot.level != 0 && slot.length == length && std::memcmp(slot.name, name, sizeof name) == 0) return slot.level;
    const uint8_t level = findOrAdd(profiles, characters, length);
    if (level != 0) {
        std::memcpy(slot.name, name, sizeof name);
        slot.length = length;
        slot.level = level;
    }
    return level;
}

namespace {

uint8_t findOrAdd(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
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

}  // namespace

uint8_t levelForProfile(ProfileList& profiles, const CountedString* profileName) {
    return levelForProfile(profiles, profileName + 1, profileName[0]);
}

void clearProfiles(ProfileList& profiles) {
    for (ProfileList::Remembered& slot : profiles.remembered) slot = {};
    while (profiles.first != nullptr) {
        ProfileNode* node = profiles.first;
        profiles.first = node->next;
        delete node;
    }
}
