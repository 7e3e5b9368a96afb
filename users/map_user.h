// One Wildcat! user record turned into the mapped fields of a Corvane user record.
#pragma once
#include <cstdint>

#include "encode/fields.h"
#include "users/profiles.h"

// The city and state of a source record joined as "CITY, STATE" (at most the target width).
// source is a record buffer of at least the full record's size; dest has kCountedCapacity
// bytes, and those behind the joined text may be written too.
void composeCity(CountedString* dest, const uint8_t* source, uint16_t recordLength);

// Stores the source user's name in target; false when the name is blank (nothing else stored).
// Otherwise stores every mapped field of the user field table, the security level from the
// run's profiles included, and returns true. Fields the mapping does not set keep what target held.
// source is a record buffer of at least the full record's size, zero behind recordLength (as
// the source file keeps it); target is a whole target record.
bool mapUser(uint8_t* target, const uint8_t* source, uint16_t recordLength, ProfileList& profiles);
