// Directory listing, for matching names the way a case-blind file system would.
#pragma once
#include <string>
#include <vector>

namespace plat {

class DirectoryServices {
public:
    virtual ~DirectoryServices() = default;
    // The names in the folder at path, "." and ".." left out, in no particular order.
    // false (names left empty) when the folder cannot be listed.
    virtual bool listNames(const char* path, std::vector<std::string>& names) = 0;
};

}  // namespace plat
