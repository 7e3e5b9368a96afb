// Directory listing and log file fakes: folders given as tables, appends kept in memory.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/logfile.h"

namespace fake {

class FakeDirectories : public plat::DirectoryServices {
public:
    bool listNames(const char* path, std::vector<std::string>& names) override;

    // folder path -> the names in it; a path not in the table cannot be listed.
    std::map<std::string, std::vector<std::string>> folders;
    std::vector<std::string> listed;  // every path asked for, in order
};

class FakeLogFile : public plat::LogFileServices {
public:
    bool append(const char* path, const char* bytes, size_t length) override;
    void warn(const char* text) override { warnings.emplace_back(text); }
    void notice(const char* line) override { notices.emplace_back(line); }

    std::map<std::string, std::string> files;  // path -> everything appended
    std::set<std::string> failing;             // paths whose appends fail
    std::vector<std::string> warnings;
    std::vector<std::string> notices;
    int appends = 0;
};

}  // namespace fake
