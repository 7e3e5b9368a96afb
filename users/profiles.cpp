#include "users/profiles.h"

#include <cstring>
#include <new>

#include "encode/ascii_case.h"

namespace {

// The first of the two slots for an upper-cased name of length characters: two names that
// meet in one slot both stay remembered.
size_t slotFor(const uint8_t (&name)[16], uint16_t length) {
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, name, sizeof low);
    std::memcpy(&high, name + sizeof low, sizeof high);
    const uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15) ^ length) * 0xFF51AFD7ED558CCD;
    return (static_cast<size_t>(mixed >> 58) % ProfileList::kRememberedSlots) & ~size_t{1};
}

bool remembers(const ProfileList::Remembered& slot, const uint8_t (&name)[16], uint16_t length) {
    return slot.level != 0 && slot.length == length && std::memcmp(slot.name, name, sizeof name) == 0;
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

namespace {

// A name not remembered: looked up (or added) in the list, then remembered in one of its slots.
[[gnu::noinline]] uint8_t learnName(ProfileList& profiles, ProfileList::Remembered* slots, const uint8_t (&name)[16],
                                    const uint8_t* characters, uint16_t length) {
    const uint8_t level = findOrAdd(profiles, characters, length);
    if (level != 0) {
        ProfileList::Remembered& slot = slots[0].level == 0 || slots[1].level != 0 ? slots[0] : slots[1];
        std::memcpy(slot.name, name, sizeof name);
        slot.length = length;
        slot.level = level;
    }
    return level;
}

// The level for the upper-cased name (zero-filled to 16 bytes) of length characters.
[[gnu::always_inline]] inline uint8_t levelForUpperName(ProfileList& profiles, const uint8_t (&name)[16],
                                                        const uint8_t* characters, uint16_t length) {
    ProfileList::Remembered* slots = profiles.remembered + slotFor(name, length);
    if (remembers(slots[0], name, length)) return slots[0].level;
    if (remembers(slots[1], name, length)) return slots[1].level;
    return learnName(profiles, slots, name, characters, length);
}

}  // namespace

uint8_t levelForProfile(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    uint8_t name[16] = {};
    for (uint16_t i = 0; i < length; ++i) name[i] = asciiUpper(characters[i]);
    return levelForUpperName(profiles, name, characters, length);
}

uint8_t levelForProfileInRecord(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    static_assert(kProfileNameSize > 8 && kProfileNameSize < 16);
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, characters, sizeof low);
    std::memcpy(&high, characters + sizeof low, sizeof high);
    // The bytes past length read as zero, as in the name made one character at a time.
    if (length < 8) low &= (uint64_t{1} << (8 * length)) - 1;
    high = length <= 8 ? 0 : high & ((uint64_t{1} << (8 * (length - 8))) - 1);
    low = asciiUpperWord(low);
    high = asciiUpperWord(high);
    uint8_t name[16];
    std::memcpy(name, &low, sizeof low);
    std::memcpy(name + sizeof low, &high, sizeof high);
    return levelForUpperName(profiles, name, characters, length);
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
