// The report that tells the operator which security level each profile became.
#pragma once

#include "users/profiles.h"

// Asks for a file or device, writes every profile with its level there, and empties the list.
void writeLevelReport(ProfileList& profiles);
