// DOS wildcards in a file's last name: '*' and '?' as a DOS directory search matches them.
#pragma once
#include <string>

namespace host {

bool hasWildcard(const std::string& text);
// The name part (before the last dot) and the extension part are matched separately: '*' takes
// the rest of its part, '?' one character or the end of its part; letters a-z match either case.
// A pattern without a dot matches only names without an extension, as on DOS.
bool dosWildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace host
