/*
 * Builds the field tables at compile time from the user and message field lists and walks them
 * over a raw record. One walk writes the fields into a JSON object, the other looks for bytes that
 * break the form of their kind and words a note about them. Both choose by the kind of the entry,
 * so a new kind needs a case in each switch. Offsets and widths come from the table alone, and the
 * record must reach as far as the table does. The tables have static storage, so the spans handed
 * out stay valid for the whole run.
 */
#include "inspect/record_fields.h"

#include <algorithm>
#include <array>

#include "encode/mbf_value.h"
#include "inspect/field_forms.h"
#include "msgs/message_fields.h"
#include "users/record_bytes.h"
#include "users/user_fields.h"

namespace {

using K = FieldKind;
// The step in bytes through a list of MBF singles: a width of 20 gives i = 0, 4, 8, 12, 16, five
// numbers.
constexpr uint16_t kSingle = 4;

// The Corvane user record: the target side of the user field table.
constexpr auto kCvnUser = [] {
    // The array needs its size as a constant, so the matching entries are counted first. The loop
    // below applies the same test, which keeps i below count.
    constexpr size_t count = static_cast<size_t>(std::count_if(kUserFields.begin(), kUserFields.end(), hasTarget));
    std::array<FieldSpec, count> specs{};
    size_t i = 0;
    for (const UserField& f : kUserFields)
        if (hasTarget(f)) specs[i++] = {f.name, f.target, f.width, f.kind};
    return specs;
}();

template <size_t N>
constexpr auto specsOf(const std::array<msg::Field, N>& fields) {
    std::array<FieldSpec, N> specs{};
    for (size_t i = 0; i < N; ++i) specs[i] = {fields[i].key, fields[i].offset, fields[i].width, fields[i].kind};
    return specs;
}
constexpr auto kBaseHeader = specsOf(msg::kBaseFields);
constexpr auto kMessageHeader = specsOf(msg::kHeaderFields);

}  // namespace

std::span<const FieldSpec> cvnUserFields() { return kCvnUser; }
std::span<const FieldSpec> baseHeaderFields() { return kBaseHeader; }
std::span<const FieldSpec> messageHeaderFields() { return kMessageHeader; }

// Counts back from the end, so inner spaces stay: "AB C  " with width 6 gives 4. The width is
// tested before the byte is read, so a field of spaces ends at 0.
uint16_t trimmedLength(const uint8_t* text, uint16_t width) {
    while (width > 0 && text[width - 1] == ' ') --width;
    return width;
}

void putJsonFields(JsonLine& json, const uint8_t* record, std::span<const FieldSpec> fields) {
    for (const FieldSpec& f : fields) {
        const uint8_t* p = record + f.offset;
        switch (f.kind) {
        case K::Text: json.text(f.name, p, trimmedLength(p, f.width)); break;
        case K::Date:
        case K::Time:
        case K::DashedDate:
        case K::YesNo:
        case K::Mark: json.text(f.name, p, f.width); break;
        case K::Byte: json.integer(f.name, p[0]); break;
        case K::Word: json.integer(f.name, readWord(record, f.offset)); break;
        case K::MbfSingle: json.number(f.name, mbfSingleValue(p)); break;
        case K::MbfDouble: json.number(f.name, mbfDoubleValue(p)); break;
        case K::MbfSingles:
            json.beginList(f.name);
            for (uint16_t i = 0; i < f.width; i = static_cast<uint16_t>(i + kSingle))
                json.itemNumber(mbfSingleValue(p + i));
            json.endList();
            break;
        case K::Bytes: json.bytes(f.name, p, f.width); break;
        }
    }
}

void noteOddFields(Findings& findings, const Where& where, uint64_t recordOffset, const uint8_t* record,
                   std::span<const FieldSpec> fields) {
    for (const FieldSpec& f : fields) {
        const uint8_t* p = record + f.offset;
        // Notes give the position in the file, while p points into the record in memory.
        const uint64_t offset = recordOffset + f.offset;
        switch (f.kind) {
        case K::Text: {
            // A negative result means none was found; otherwise it is the index in the field, and
            // the note points at that very byte.
            const long control = firstControl(p, f.width);
            if (control >= 0)
                findings.note(where, offset + static_cast<uint64_t>(control), "%s holds %s (0x%02X)", f.name,
                              p[control] == 0 ? "a zero byte" : "a control character", unsigned{p[control]});
            break;
        }
        case K::Date:
            if (!isCalendarDate(p)) findings.note(where, offset, "%s is neither 000000 nor a calendar YYMMDD", f.name);
            break;
        case K::Time:
            if (!isClockTime(p)) findings.note(where, offset, "%s is not HH:MM", f.name);
            break;
        // The dashes alone are tested here, not the digits between them.
        case K::DashedDate:
            if (p[kDateDash1] != '-' || p[kDateDash2] != '-')
                findings.note(where, offset, "%s lacks the dashes of its 3rd and 6th characters", f.name);
            break;
        case K::YesNo:
            if (p[0] != 'N' && p[0] != 'Y')
                findings.note(where, offset, "%s is 0x%02X, not N or Y", f.name, unsigned{p[0]});
            break;
        case K::MbfSingle:
        case K::MbfDouble:
            if (!mbfWellFormed(p, f.width)) findings.note(where, offset, "%s is not a well-formed MBF number", f.name);
            break;
        case K::MbfSingles:
            // The note names the element, not the byte: i = 8 is reported as [2].
            for (uint16_t i = 0; i < f.width; i = static_cast<uint16_t>(i + kSingle))
                if (!mbfWellFormed(p + i, kSingle))
                    findings.note(where, offset + i, "%s[%u] is not a well-formed MBF number", f.name,
                                  static_cast<unsigned>(i / kSingle));
            break;
        // These kinds have no form to break here, so they get no note.
        case K::Mark:
        case K::Byte:
        case K::Word:
        case K::Bytes: break;
        }
    }
}
