/*
 * Writes the conversion's events to the log and keeps the counts for its closing summary. A record
 * read ends in skipped, converted or appendFailed; stopped then tells why reading ended, and
 * finish lists the levels and totals. Skip reasons and cuts are worked out from the shared
 * source's current record, so they must be logged before the next readRecord. With the log off,
 * nothing is counted either.
 */
#include "users/user_log.h"

#include <string>

#include "run/convlog.h"
#include "users/field_cuts.h"
#include "users/profiles.h"
#include "users/source_record.h"
#include "users/target_record.h"

namespace {

// The converted name: the target field up to its first zero byte, trailing spaces dropped.
std::string nameText(const uint8_t* target) {
    // A name filling all 25 bytes needs no zero byte. Ten characters followed by 15 spaces give
    // length 10, and a field of spaces gives 0.
    int16_t length = 0;
    while (length < tgt::kUserNameWidth && target[tgt::kUserName + length] != 0) ++length;
    while (length > 0 && target[tgt::kUserName + length - 1] == ' ') --length;
    return convlogRecordText(target + tgt::kUserName, static_cast<size_t>(length));
}

void logCuts(uint32_t n, const SourceUserFile& source) {
    const unsigned long number = n;
    FieldCut cuts[kMaxFieldCuts];
    const int count = findFieldCuts(source.record, source.recordLength, cuts);
    for (int i = 0; i < count; ++i) {
        const FieldCut& cut = cuts[i];
        // The order matters: the secret case of an unusable length is tested before the general
        // one, so a secret field's length never reaches the log.
        if (cut.joined) {
            convlogEvent("record %lu field city: length %u (city, state), cut to its width %d", number, cut.length,
                         cut.width);
        } else if (cut.unusable && cut.secret) {
            convlogEvent("record %lu field %s: unusable length, left blank", number, cut.field);
        } else if (cut.unusable) {
            convlogEvent("record %lu field %s: length byte %u, left blank", number, cut.field, cut.length);
        } else if (cut.secret) {
            convlogEvent("record %lu field %s: cut to its width %d", number, cut.field, cut.width);
        } else {
            convlogEvent("record %lu field %s: length %u, cut to its width %d", number, cut.field, cut.length,
                         cut.width);
        }
    }
}

}  // namespace

void UserLog::skipped(uint32_t n, const uint8_t* target) {
    if (!convlogOn()) return;
    ++read_;
    ++skipped_;
    convlogEvent("record %lu \"%s\" skipped: %s", static_cast<unsigned long>(n), nameText(target).c_str(),
                 skipReasonText(skipReason(source_.record, source_.recordLength)));
}

void UserLog::logConverted(uint32_t n, const uint8_t* target) {
    ++read_;
    // Raised before it is logged as the target record number. If two of source records 0 to 4 were
    // skipped, record 5 becomes target record 4.
    ++converted_;
    // The sysop record is target record 0, so the users start at 1.
    convlogEvent("record %lu \"%s\" -> target record %lu, security level %u", static_cast<unsigned long>(n),
                 nameText(target).c_str(), static_cast<unsigned long>(converted_),
                 unsigned{target[tgt::kSecurityLevel]});
    logCuts(n, source_);
}

void UserLog::appendFailed(uint32_t n, const uint8_t* target) {
    if (!convlogOn()) return;
    // Counted as read but neither as converted nor as skipped, so the summary's read total can
    // exceed the other two together.
    ++read_;
    convlogEvent("record %lu \"%s\" could not be appended", static_cast<unsigned long>(n), nameText(target).c_str());
}

void UserLog::stopped(uint32_t n) {
    if (!convlogOn()) return;
    // Saved first, because the seek below may change the shared error state.
    const uint16_t failedCode = fileErrorState().code;
    const uint64_t offset = uint64_t{n} * source_.recordLength;
    const int32_t size = fileSeek(source_.handle, 0, plat::kSeekEnd);
    const unsigned long number = n;
    // With 842-byte records and n = 3 the offset is 2526: a size of 2526 is the end of the file,
    // 2600 a partial record of 74 bytes. A size that covers the whole record, or a failed seek,
    // falls through to the read failure.
    if (size >= 0 && uint64_t{static_cast<uint32_t>(size)} == offset) {
        convlogEvent("reading stopped at record %lu: end of file", number);
    } else if (size >= 0 && uint64_t{static_cast<uint32_t>(size)} > offset &&
               uint64_t{static_cast<uint32_t>(size)} < offset + source_.recordLength) {
        convlogEvent("reading stopped at record %lu: a partial last record of %lu bytes", number,
                     static_cast<unsigned long>(uint64_t{static_cast<uint32_t>(size)} - offset));
    } else if (size >= 0 && offset > INT32_MAX) {
        convlogEvent("reading stopped at record %lu: offset %llu out of reach", number,
                     static_cast<unsigned long long>(offset));
    } else {
        convlogEvent("reading stopped at record %lu: read failure (%s, code %u)", number, fileErrorTextFor(failedCode),
                     unsigned{failedCode});
    }
}

void UserLog::finish(const ProfileList& profiles) {
    if (!convlogOn()) return;
    unsigned listed = 0;
    for (const ProfileNode* node = profiles.first; node != nullptr; node = node->next) {
        // The scan is bounded by kProfileNameSize, so a name without a zero byte is still read
        // within its array.
        size_t length = 0;
        while (length < kProfileNameSize && node->name[length] != 0) ++length;
        convlogEvent("level %u: profile \"%s\"", unsigned{node->level}, convlogRecordText(node->name, length).c_str());
        ++listed;
    }
    convlogEvent("summary: %lu records read, %lu users converted, %lu skipped, %u profiles",
                 static_cast<unsigned long>(read_), static_cast<unsigned long>(converted_),
                 static_cast<unsigned long>(skipped_), listed);
}
