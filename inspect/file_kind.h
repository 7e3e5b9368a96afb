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

// The kind whose structure the file has; nullopt when it has none's. Strict: what ZANTEX
// writes, and sound sources, are known for what they are.
std::optional<Kind> kindOf(const uint8_t* head, uint32_t length, int64_t size);
// Whether nothing in these bytes speaks against the file being of this kind (a damaged file
// still fits); a file that does not fit its given kind but has another's is said to look so.
bool fitsKind(Kind kind, const uint8_t* head, uint32_t length);
