// The user conversion's account in the conversion log: every record read, every field cut to
// its width, where reading stopped, the level table and a summary. Nothing when the log is off.
#pragma once
#include <cstdint>

#include "run/convlog.h"
#include "users/profiles.h"
#include "users/source_file.h"

class UserLog {
public:
    explicit UserLog(SourceUserFile& source) : source_(source) {}

    // Record n was read and left out (mapUser found its name blank); target holds the name.
    void skipped(uint32_t n, const uint8_t* target);
    // Record n was appended to the target; target is the record written. Inline: it comes for
    // every user, and the log is mostly off.
    void converted(uint32_t n, const uint8_t* target) {
        if (convlogOn()) logConverted(n, target);
    }
    // Record n was read but could not be appended (the message says so).
    void appendFailed(uint32_t n, const uint8_t* target);
    // Record n could not be read whole: the loop stops there.
    void stopped(uint32_t n);
    // The level table and the summary; before the report empties the profile list.
    void finish(const ProfileList& profiles);

private:
    void logConverted(uint32_t n, const uint8_t* target);

    SourceUserFile& source_;
    uint32_t read_ = 0;
    uint32_t converted_ = 0;
    uint32_t skipped_ = 0;
};
