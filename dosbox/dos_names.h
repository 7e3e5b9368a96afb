// Names as a DOS program sees them on a mounted host folder.
#pragma once
#include <string>

namespace bridge {

// True when name stands in DOS as it is, in either case: 1 to 8 characters, optionally a dot and
// 1 to 3 more, of the characters DOS allows in names. '%' is left out (batch files expand it).
bool isDosName(const std::string& name);

enum class Lookup { Found, Missing, Ambiguous, Unlistable };

// The entry of folder that equals name without regard to case; Ambiguous when two do.
Lookup findIgnoringCase(const std::string& folder, const std::string& name, std::string* found);

// The DOS form ("\NAME\NAME", "" for root itself) of the host folder path below root; both are
// real paths (no links, no "..", no trailing '/'). False when path is not below root or a name on
// the way is no DOS name or shares its DOS form with another entry of its folder.
bool dosRelative(const std::string& root, const std::string& path, std::string* dos);

// The real path of path (links resolved), or "" when it does not exist.
std::string realPath(const std::string& path);

}  // namespace bridge
