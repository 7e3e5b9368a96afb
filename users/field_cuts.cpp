#include "users/field_cuts.h"

#include "users/counted_text.h"
#include "users/source_record.h"
#include "users/target_record.h"
#include "users/user_fields.h"

namespace {

constexpr uint16_t kCitySeparatorLength = 2;

// Characters of a counted text up to its bounded length or its first zero byte.
uint16_t charactersUntilZero(const uint8_t* record, uint16_t recordLength, uint16_t offset, uint16_t room) {
    const uint16_t length = textLength(record, recordLength, offset, room);
    uint16_t taken = 0;
    while (taken < length && record[offset + 1 + taken] != 0) ++taken;
    return taken;
}

// The log has always called the user name "name"; the other fields go by their target names.
const char* cutName(const UserField& f) { return f.target == tgt::kUserName ? "name" : f.name; }
// A password's length is never told.
bool isSecret(const UserField& f) { return f.target == tgt::kPassword; }

}  // namespace

int findFieldCuts(const uint8_t* record, uint16_t recordLength, FieldCut (&cuts)[kMaxFieldCuts]) {
    int count = 0;
    // The texts copied as they are, in table order, then the composed city.
    for (const UserField& f : kUserFields) {
        if (f.conversion != Conversion::Text) continue;
        const auto width = static_cast<int16_t>(f.width);
        CountedString text[kCountedCapacity];
        boundedText(text, record, recordLength, f.source, kAnyLength);
        if (text[0] >= kLengthUnusable) {
            cuts[count++] = {cutName(f), unsigned{text[0]}, width, true, isSecret(f), false};
        } else if (text[0] > f.width) {
            cuts[count++] = {cutName(f), unsigned{text[0]}, width, false, isSecret(f), false};
        }
    }
    for (const UserField& f : kUserFields) {
        if (f.conversion != Conversion::ComposedCity) continue;
        const unsigned city = unsigned{charactersUntilZero(record, recordLength, f.source, src::kCityRoom)} +
                              unsigned{kCitySeparatorLength} +
                              unsigned{charactersUntilZero(record, recordLength, src::kState, kAnyLength)};
        if (city > f.width) cuts[count++] = {f.name, city, static_cast<int16_t>(f.width), false, false, true};
    }
    return count;
}

SkipReason skipReason(const uint8_t* record, uint16_t recordLength) {
    CountedString name[kCountedCapacity];
    boundedText(name, record, recordLength, src::kUserName, kAnyLength);
    // A name whose first character is a zero byte ends before it begins; any other blank name
    // is empty or only spaces.
    const bool zeroFirst = name[0] > 0 && name[0] < kLengthUnusable && name[1] == 0;
    return zeroFirst ? SkipReason::ZeroFirstByte : SkipReason::BlankName;
}

const char* skipReasonText(SkipReason reason) {
    return reason == SkipReason::ZeroFirstByte ? "zero first byte" : "blank name";
}
