// The four kinds of file, and which of them a file looks like from its size and first bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

enum class Kind : uint8_t { WcUsers, WcExport, CvnUsers, CvnMsgs };

// "wcusers" and the like, matched without regard to case.
std::optional<Kind> kindNamed(const char* name);
const char* kindName(Kind kind);         // "cvnmsgs"
const char* kindDescription(Kind kind);  // "a Corvane message base"

// The bytes a guess looks at: the first ones of the file.
inline constexpr uint32_t kKindHeadBytes = 4096;

// Whether the file has the marks of this kind in its size and first bytes: what ZANTEX writes
// and sound sources have them; a damaged file may not.
bool hasKind(Kind kind, const uint8_t* head, uint32_t length, int64_t size);
// The first kind the file has the marks of; nullopt when none.
std::optional<Kind> kindOf(const uint8_t* head, uint32_t length, int64_t size);
