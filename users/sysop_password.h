// The password of the default sysop record.
#pragma once

inline constexpr const char* kSysopPasswordVariable = "ZANTEX_SYSOP_PASSWORD";
inline constexpr const char* kSysopPasswordDefault = "KELPYNIX";

// The value of ZANTEX_SYSOP_PASSWORD, or the default when it is unset or empty.
const char* sysopPassword();
