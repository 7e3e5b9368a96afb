#include "users/field_cuts.h"

#include "users/counted_text.h"
#include "users/source_record.h"
#include "users/target_record.h"

namespace {

constexpr uint16_t kCitySeparatorLength = 2;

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
    bool secret;
};

constexpr TextField kTextFields[] = {
    {"name", src::kUserName, tgt::kUserNameWidth, false},
    {"password", src::kPassword, tgt::kPasswordWidth, true},
    {"phone1", src::kPhone1, tgt::kPhoneWidth, false},
    {"phone2", src::kPhone2, tgt::kPhoneWidth, false},
    {"text1", src::kText1, tgt::kTextWidth, false},
    {"text2", src::kText2, tgt::kTextWidth, false},
};

}  // namespace

int findFieldCuts(const uint8_t* record, uint16_t recordLength, FieldCut (&cuts)[kMaxFieldCuts]) {
    int count = 0;
    for (const TextField& field : kTextFields) {
        CountedString text[kCountedCapacity];
        boundedText(text, record, recordLength, field.sourceOffset, kAnyLength);
        if (text[0] >= kLengthUnusable) {
            cuts[count++] = {field.name, unsigned{text[0]}, field.width, true, field.secret, false};
        } else if (text[0] > field.width) {
            cuts[count++] = {field.name, unsigned{text[0]}, field.width, false, field.secret, false};
        }
    }
    const unsigned city = unsigned{charactersUntilZero(record, recordLength, src::kCity, src::kCityRoom)} +
                          unsigned{kCitySeparatorLength} +
                          unsigned{charactersUntilZero(record, recordLength, src::kState, kAnyLength)};
    if (city > static_cast<unsigned>(tgt::kCityWidth)) cuts[count++] = {"city", city, tgt::kCityWidth, false, false, true};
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
