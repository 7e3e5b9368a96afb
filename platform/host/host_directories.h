// Directory listing on POSIX.
#pragma once
#include "platform/directories.h"

namespace host {

class HostDirectories : public plat::DirectoryServices {
public:
    bool listNames(const char* path, std::vector<std::string>& names) override;
};

}  // namespace host
