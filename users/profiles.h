// Security profile names numbered as security levels in the order they first appear.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // Levels of names met before, by a key of 16 bytes: the upper-cased name, then 1, 2, 3, ...
    // (so the last byte tells the length, and no key is all zeros, as an empty slot is): a user
    // file names the same few profiles again and again, and nodes are only ever added behind
    // the others, so the node a name matches first never changes. A key has two slots side by
    // side; level 0: an empty slot.
    static constexpr size_t kKeySize = 16;
    struct Remembered {
        alignas(kKeySize) uint8_t key[kKeySize] = {};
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
// The same for characters that are readable for 16 bytes whatever length is (a name inside a
// record buffer); inline, as the mapping asks it for every user.
inline uint8_t levelForProfileInRecord(ProfileList& profiles, const uint8_t* characters, uint16_t length);
// The same for a counted profile name.
uint8_t levelForProfile(ProfileList& profiles, const CountedString* profileName);

// Unlinks and frees every node.
void clearProfiles(ProfileList& profiles);

namespace profiles_detail {

static_assert(kProfileNameSize < ProfileList::kKeySize && ProfileList::kKeySize == textpiece::kLanes);

// For a name of n characters (the row n): ones in its lanes (kept), and the bytes behind it in
// its key, 1, 2, 3, ... from the lane behind it (marks). With the rows, where in them the row
// lies for a name by its length byte (its first 11 characters at most).
struct alignas(ProfileList::kKeySize) KeyRow {
    uint8_t kept[ProfileList::kKeySize];
    uint8_t marks[ProfileList::kKeySize];
};
struct KeyTables {
    std::array<KeyRow, kProfileNameSize + 1> rows;
    std::array<uint16_t, 256> rowAtByLength;
};
inline constexpr KeyTables kKeyTables = [] {
    KeyTables tables{};
    for (size_t n = 0; n < tables.rows.size(); ++n)
        for (size_t lane = 0; lane < ProfileList::kKeySize; ++lane) {
            tables.rows[n].kept[lane] = lane < n ? 0xFF : 0;
            tables.rows[n].marks[lane] = lane < n ? 0 : static_cast<uint8_t>(lane - n + 1);
        }
    for (size_t length = 0; length < tables.rowAtByLength.size(); ++length)
        tables.rowAtByLength[length] =
            static_cast<uint16_t>(std::min<size_t>(length, kProfileNameSize) * sizeof(KeyRow));
    return tables;
}();
inline const KeyRow& keyRowForLength(uint8_t lengthByte) {
    const auto* rows = reinterpret_cast<const uint8_t*>(kKeyTables.rows.data());
    return *reinterpret_cast<const KeyRow*>(rows + kKeyTables.rowAtByLength[lengthByte]);
}

// The first of the two slots for a key, from its first eight bytes (a name's first characters,
// and for a short one its length).
inline size_t firstSlotFor(textpiece::Piece key) {
    constexpr int kPairBits = 5;
    static_assert(ProfileList::kRememberedSlots == 2u << kPairBits);
    return static_cast<size_t>((textpiece::lowHalf(key) * 0x9E3779B97F4A7C15) >> (64 - kPairBits)) * 2;
}

// The key of a name readable for 16 bytes, its length given by its row.
inline textpiece::Piece keyInRecord(const uint8_t* characters, const KeyRow& row) {
    using namespace textpiece;
    return (upper(load(characters)) & loadAligned(row.kept)) | loadAligned(row.marks);
}

// Whether a level is remembered for key; that level in level when it is.
inline bool rememberedLevel(const ProfileList& profiles, textpiece::Piece key, uint8_t& level) {
    const ProfileList::Remembered* slots = profiles.remembered + firstSlotFor(key);
    if (textpiece::samePiece(textpiece::loadAligned(slots[0].key), key)) [[likely]] {
        level = slots[0].level;
        return true;
    }
    if (textpiece::samePiece(textpiece::loadAligned(slots[1].key), key)) {
        level = slots[1].level;
        return true;
    }
    return false;
}

// A key not remembered: the level looked up (or the node added) in the list, then remembered.
uint8_t learnName(ProfileList& profiles, textpiece::Piece key, const uint8_t* characters, uint16_t length);

}  // namespace profiles_detail

inline uint8_t levelForProfileInRecord(ProfileList& profiles, const uint8_t* characters, uint16_t length) {
    if (length > kProfileNameSize) length = kProfileNameSize;
    const textpiece::Piece key = profiles_detail::keyInRecord(characters, profiles_detail::kKeyTables.rows[length]);
    uint8_t level = 0;
    if (profiles_detail::rememberedLevel(profiles, key, level)) [[likely]]
        return level;
    return profiles_detail::learnName(profiles, key, characters, length);
}
