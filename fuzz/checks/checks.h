// Property checks over arbitrary input bytes, shared by the fuzz targets and the unit tests that
// replay the corpus and every past finding. Each runs one scenario over the fake platform and
// returns "" when every property holds, or a description of the first one that broke.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzcheck {

// data: a Wildcat! user file of any bytes; runs a /USERS conversion of it.
std::string checkUserConversion(const uint8_t* data, size_t size);
// data: the export file the tool leaves; runs a /MSGS conversion of it.
std::string checkMessageConversion(const uint8_t* data, size_t size);
// data[0] picks the line limit, data[1] the reader's buffer size, the rest is the text file;
// reads it line by line.
std::string checkTextReader(const uint8_t* data, size_t size);
// data: a file's contents (empty: no file at all); opens it for appending text.
std::string checkAppendTrim(const uint8_t* data, size_t size);

// data[0..1]: the room left on the disk (little-endian), the rest as for the checks above; the
// conversion on that disk against the same conversion with room to spare.
std::string checkUsersOnAFullDisk(const uint8_t* data, size_t size);
std::string checkMessagesOnAFullDisk(const uint8_t* data, size_t size);

// data: a file of the kind; zantex-inspect lists it, gives it as JSON and checks it.
std::string checkInspectWcUsers(const uint8_t* data, size_t size);
std::string checkInspectWcExport(const uint8_t* data, size_t size);
std::string checkInspectCvnUsers(const uint8_t* data, size_t size);
std::string checkInspectCvnMsgs(const uint8_t* data, size_t size);

// One run of zantex-inspect over the installed (fake) platform.
struct InspectRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
InspectRun inspect(const std::vector<std::string>& arguments);
// "" when zantex-inspect --check finds no error in the file at path, else what it found.
std::string checkFindsNoError(const char* kind, const char* path);
// "" when zantex-inspect --verify finds target to be what converting source writes.
std::string verifyAccepts(const char* kind, const char* source, const char* target);

// The check of the fuzz target fuzz/<name>_fuzz.cpp, nullptr for another name.
using Check = std::string (*)(const uint8_t* data, size_t size);
Check checkNamed(const std::string& name);

}  // namespace fuzzcheck
