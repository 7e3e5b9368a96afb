#include "users/sysop_password.h"

#include "platform/platform.h"

const char* sysopPassword() {
    const char* value = plat::process().environment(kSysopPasswordVariable);
    // An empty value counts as unset: a sysop record must never end up without a password.
    if (value == nullptr || value[0] == '\0') return kSysopPasswordDefault;
    return value;
}
