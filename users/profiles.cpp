/*
 * Numbers profile names by their place in a linked list. A lookup turns the name into a 16-byte
 * key and tries the remembered slots; on a miss it walks the list, appends a node if no name
 * matches, and stores the level in a slot. Slots stay right because new nodes go only to the end,
 * which cannot change the node a name matches first.
 */
#include "users/profiles.h"

#include <cstring>
#include <new>

#include "encode/ascii_case.h"

namespace {

uint8_t findOrAdd(ProfileList& profiles, const uint8_t* characters, uint16_t length);

}  // namespace

ProfileList::~ProfileList() { clearProfiles(*this); }

// The match levelForProfile makes, without adding a node.
const ProfileNode* findProfile(const ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    // The match is by prefix, so order counts: "SYS" after "SYSOP" takes that node's level, but
    // "SYSOP" after "SYS" gets its own.
    for (const ProfileNode* node = profiles.first; node != nullptr; node = node->next)
        if (equalsIgnoringCase(node->name, characters, length)) return node;
    return nullptr;
}

namespace profiles_detail {

[[gnu::noinline]] uint8_t learnName(ProfileList& profiles, textpiece::Piece key, const uint8_t* characters,
                                    uint16_t length) {
    const uint8_t level = findOrAdd(profiles, characters, length);
    // Level 0 marks an empty slot, so a failed allocation is not remembered and the next call
    // tries again.
    if (level != 0) {
        ProfileList::Remembered* slots = profiles.remembered + firstSlotFor(key);
        // The first slot unless it is taken and the second is free.
        ProfileList::Remembered& slot = slots[0].level != 0 && slots[1].level == 0 ? slots[1] : slots[0];
        textpiece::store(slot.key, key);
        slot.level = level;
    }
    return level;
}

}  // namespace profiles_detail

uint8_t levelForProfile(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    uint8_t key[ProfileList::kKeySize];
    // Reads no more than length characters, yet gives the key keyInRecord would: "Ab" becomes A,
    // B, 1, 2, up to 14.
    for (size_t i = 0; i < ProfileList::kKeySize; ++i)
        key[i] = i < length ? asciiUpper(characters[i]) : profiles_detail::kKeyTables.rows[length].marks[i];
    const textpiece::Piece piece = textpiece::load(key);
    uint8_t level = 0;
    if (profiles_detail::rememberedLevel(profiles, piece, level)) return level;
    return profiles_detail::learnName(profiles, piece, characters, length);
}

namespace {

uint8_t findOrAdd(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (const ProfileNode* found = findProfile(profiles, characters, length)) return found->level;
    ProfileNode* last = profiles.first;
    while (last != nullptr && last->next != nullptr) last = last->next;
    auto* node = new (std::nothrow) ProfileNode;
    if (node == nullptr) return 0;
    // Callers have already cut length to 11, the room in the node.
    std::memcpy(node->name, characters, length);
    if (last == nullptr) {
        node->level = 1;
        profiles.first = node;
    } else {
        // From the 254th node on, all share level 254.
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
    // Slots are emptied with the nodes, or they would still answer for names no longer listed.
    for (ProfileList::Remembered& slot : profiles.remembered) slot = {};
    while (profiles.first != nullptr) {
        ProfileNode* node = profiles.first;
        profiles.first = node->next;
        delete node;
    }
}
