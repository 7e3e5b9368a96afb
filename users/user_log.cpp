#include "users/user_log.h"

#include <string>

#include "fileio/convlog.h"
#include "users/counted_text.h"
#include "users/profiles.h"
#include "users/source_record.h"
#include "users/target_record.h"

namespace {

constexpr uint8_t kLengthUnusable = 0x80;  // copyToField leaves the field blank for these
constexpr uint16_t kCitySeparatorLength = 2;

// The converted name: the target field up to its first zero byte, trailing spaces dropped.
std::string nameText(const uint8_t* target) {
    int16_t length = 0;
    while (length < tgt::kUserNameWidth && target[tgt::kUserName + length] != 0) ++length;
    while (length > 0 && target[tgt::kUserName + length - 1] == ' ') --length;
    return convlogRecordText(target + tgt::kUserName, static_cast<size_t>(length));
}

// Characters of a counted text up to its bounded length or its first zero byte.
uint16_t charactersUntilZero(const uint8_t* record, uint16_t recordLength, uint16_t offset, uint16_t room) {
    const uint16_t length = textLength(record, recordLength, offset, room);
    uint16_t taken = 0;
    while (taken < length && record[offset + 1 + taken] != 0) ++taken;
    return taken;
}

struct TextField {
    const char* name;
    uint16_t sourceOffset;
    int16_t width;
    bool secret;  // the log holds no passwords, not even their length
};

constexpr TextField kTextFields[] = {
    {"name", src::kUserName, tgt::kUserNameWidth, false},
    {"password", src::kPassword, tgt::kPasswordWidth, true},
    {"phone1", src::kPhone1, tgt::kPhoneWidth, false},
    {"phone2", src::kPhone2, tgt::kPhoneWidth, false},
    {"text1", src::kText1, tgt::kTextWidth, false},
    {"text2", src::kText2, tgt::kTextWidth, false},
};

void logCuts(uint32_t n, const SourceUserFile& source) {
    const uint8_t* record = source.record;
    const uint16_t length = source.recordLength;
    const unsigned long number = n;
    for (const TextField& field : kTextFields) {
        CountedString text[kCountedCapacity];
        boundedText(text, record, length, field.sourceOffset, kAnyLength);
        if (text[0] >= kLengthUnusable) {
            if (field.secret) {
                convlogEvent("record %lu field %s: unusable length, left blank", number, field.name);
            } else {
                convlogEvent("record %lu field %s: length byte %u, left blank", number, field.name,
                             unsigned{text[0]});
            }
        } else if (text[0] > field.width) {
            if (field.secret) {
                convlogEvent("record %lu field %s: cut to its width %d", number, field.name, field.width);
            } else {
                convlogEvent("record %lu field %s: length %u, cut to its width %d", number, field.name,
                             unsigned{text[0]}, field.width);
            }
        }
    }
    const unsigned city = unsigned{charactersUntilZero(record, length, src::kCity, src::kCityRoom)} +
                          unsigned{kCitySeparatorLength} +
                          unsigned{charactersUntilZero(record, length, src::kState, kAnyLength)};
    if (city > static_cast<unsigned>(tgt::kCityWidth))
        convlogEvent("record %lu field city: length %u (city, state), cut to its width %d", number, city,
                     tgt::kCityWidth);
}

}  // namespace

void UserLog::skipped(uint32_t n, const uint8_t* target) {
    if (!convlogOn()) return;
    ++read_;
    ++skipped_;
    CountedString name[kCountedCapacity];
    boundedText(name, source_.record, source_.recordLength, src::kUserName, kAnyLength);
    // A name whose first character is a zero byte ends before it begins; any other blank name
    // is empty or only spaces.
    const bool zeroFirst = name[0] > 0 && name[0] < kLengthUnusable && name[1] == 0;
    convlogEvent("record %lu \"%s\" skipped: %s", static_cast<unsigned long>(n), nameText(target).c_str(),
                 zeroFirst ? "zero first byte" : "blank name");
}

void UserLog::converted(uint32_t n, const uint8_t* target) {
    if (!convlogOn()) return;
    ++read_;
    ++converted_;
    // The sysop record is target record 0, so the users start at 1.
    convlogEvent("record %lu \"%s\" -> target record %lu, security level %u", static_cast<unsigned long>(n),
                 nameText(target).c_str(), static_cast<unsigned long>(converted_),
                 unsigned{target[tgt::kSecurityLevel]});
    logCuts(n, source_);
}

void UserLog::appendFailed(uint32_t n, const uint8_t* target) {
    if (!convlogOn()) return;
    ++read_;
    convlogEvent("record %lu \"%s\" could not be appended", static_cast<unsigned long>(n),
                 nameText(target).c_str());
}

void UserLog::stopped(uint32_t n) {
    if (!convlogOn()) return;
    const uint16_t failedCode = fileErrorState().code;
    const uint64_t offset = uint64_t{n} * source_.recordLength;
    const int32_t size = fileSeek(source_.handle, 0, 2);
    const unsigned long number = n;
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
        convlogEvent("reading stopped at record %lu: read failure (%s, code %u)", number,
                     fileErrorTextFor(failedCode), unsigned{failedCode});
    }
}

void UserLog::finish() {
    if (!convlogOn()) return;
    unsigned profiles = 0;
    for (const ProfileNode* node = profileList(); node != nullptr; node = node->next) {
        size_t length = 0;
        while (length < kProfileNameSize && node->name[length] != 0) ++length;
        convlogEvent("level %u: profile \"%s\"", unsigned{node->level},
                     convlogRecordText(node->name, length).c_str());
        ++profiles;
    }
    convlogEvent("summary: %lu records read, %lu users converted, %lu skipped, %u profiles",
                 static_cast<unsigned long>(read_), static_cast<unsigned long>(converted_),
                 static_cast<unsigned long>(skipped_), profiles);
}
