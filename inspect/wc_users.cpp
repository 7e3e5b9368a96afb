// The Wildcat! user file, with a preview of what the user conversion makes of each record:
// the mapping, the level numbering and the cuts are the conversion's own, and so is every
// change it tells of.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "encode/ascii_case.h"
#include "encode/calendar.h"
#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/listing.h"
#include "users/counted_text.h"
#include "users/field_cuts.h"
#include "users/map_user.h"
#include "users/profiles.h"
#include "users/record_bytes.h"
#include "users/source_file.h"
#include "users/source_record.h"
#include "users/target_file.h"
#include "users/target_record.h"
#include "users/user_fields.h"

namespace {

constexpr size_t kNameColumn = 25;
constexpr size_t kRecordColumn = 8;
constexpr size_t kTargetDigits = 7;  // the widest target record number a row has room for
constexpr uint16_t kProfileColumn = 11;
constexpr int32_t kSecondsPerDay = 86400;
constexpr uint64_t kReachableOffset = 0x7FFFFFFF;  // the conversion seeks with 32-bit signed offsets

// The number a source field holds; 32-bit fields are signed.
long long numberAt(const uint8_t* record, const UserField& f) {
    switch (sourceSize(f.sourceKind)) {
    case 1: return record[f.source];
    case 2: return readWord(record, f.source);
    default: return static_cast<int32_t>(readDword(record, f.source));
    }
}

void putJson(Writer& out, uint64_t n, const uint8_t* record, uint16_t recordLength) {
    JsonLine json(out);
    json.integer("record", static_cast<long long>(n));
    // The texts lie before the numbers, so the source order gives the texts first.
    for (const UserField& f : kSourceFields) {
        if (f.sourceKind == SourceKind::CountedText)
            json.text(f.sourceName, record + f.source + 1, textLength(record, recordLength, f.source, kAnyLength));
        else
            json.integer(f.sourceName, numberAt(record, f));
    }
}

void noteRecord(Findings& findings, const Where& where, uint64_t offset, const uint8_t* record, uint16_t recordLength) {
    for (const UserField& t : kSourceFields) {
        if (t.sourceKind != SourceKind::CountedText || t.source >= recordLength) continue;
        const unsigned length = record[t.source];
        if (length >= kLengthUnusable) {
            findings.note(where, offset + t.source, "%s has length byte %u (128 or more: left blank)", t.sourceName,
                          length);
        } else if (length > recordLength - t.source - 1u) {
            findings.note(where, offset + t.source, "%s has length %u, past the end of the record", t.sourceName,
                          length);
        }
    }
    const uint16_t nameLength = textLength(record, recordLength, src::kUserName, kAnyLength);
    for (uint16_t i = 0; i < nameLength; ++i) {
        const uint8_t c = record[src::kUserName + 1 + i];
        if (c < ' ' && !(i == 0 && c == 0)) {
            findings.note(where, offset + src::kUserName + 1 + i, "userName holds %s (0x%02X)",
                          c == 0 ? "a zero byte" : "a control character", unsigned{c});
            break;
        }
    }
    const auto seconds = static_cast<int32_t>(readDword(record, src::kTime1));
    if (seconds < 0 || seconds >= kSecondsPerDay)
        findings.note(where, offset + src::kTime1, "time1 is %ld seconds, not a time of day",
                      static_cast<long>(seconds));
}

// What the conversion does to a record, by kind; those that lose data first, as errors.
enum class UserChange : uint8_t {
    ZeroByte,  // a zero byte ends the city or the state: what follows it is left out
    Cut,       // a text longer than its field
    Blank,     // a text whose length byte makes it blank
    Merged,    // a profile that gets the level of another one
    Stored,    // a date stored as 000000
    Skipped,   // a record without a name
    kKinds
};
constexpr size_t kUserChangeKinds = static_cast<size_t>(UserChange::kKinds);
constexpr const char* kUserChangeNames[kUserChangeKinds][2] = {
    {"text ended by a zero byte", "texts ended by a zero byte"},
    {"text cut to its width", "texts cut to their width"},
    {"text left blank", "texts left blank"},
    {"profile merged with another", "profiles merged with another"},
    {"date stored as 000000", "dates stored as 000000"},
    {"record skipped", "records skipped"},
};

struct UserEvent {
    UserChange kind;
    uint64_t offset;
    std::string text;
};

struct Preview {
    uint8_t target[tgt::kRecordSize];
    unsigned long converted = 0;
    unsigned long skipped = 0;
    ProfileList profiles;
    // The whole profile name that made each node: a later name that only begins the same way,
    // or whose first 11 characters are the same, gets its level.
    std::unordered_map<const ProfileNode*, std::string> madeBy;
    unsigned long counts[kUserChangeKinds] = {};
    std::vector<UserEvent> events;  // the record's, data losing ones first
    Preview() { setSysopDefaults(target); }

    void add(UserChange kind, uint64_t offset, const char* format, ...) __attribute__((format(printf, 4, 5))) {
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        events.push_back({kind, offset, text});
        ++counts[static_cast<size_t>(kind)];
    }
};

std::string cutText(const FieldCut& cut) {
    char text[120];
    if (cut.joined)
        std::snprintf(text, sizeof text, "cut: city %u characters (city, state) to %d", cut.length, cut.width);
    else if (cut.unusable && cut.secret)
        std::snprintf(text, sizeof text, "blank: %s has an unusable length", cut.field);
    else if (cut.unusable)
        std::snprintf(text, sizeof text, "blank: %s has length byte %u", cut.field, cut.length);
    else if (cut.secret)
        std::snprintf(text, sizeof text, "cut: %s to %d", cut.field, cut.width);
    else
        std::snprintf(text, sizeof text, "cut: %s %u characters to %d", cut.field, cut.length, cut.width);
    return text;
}

// A profile name as a change names it: past the 11 characters that match profiles, so that two
// names merged by those tell apart, and short enough that the line keeps to the listing's width.
constexpr size_t kShownProfile = 16;
std::string shownProfile(const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    if (name.size() <= kShownProfile) return shownText(bytes, name.size());
    return shownText(bytes, kShownProfile) + "...";
}

// Zero bytes in the city and the state end them where the conversion joins the two: any mode
// looks for them, since they lose data.
void findZeroEnds(Preview& preview, uint64_t offset, const uint8_t* record, uint16_t recordLength) {
    struct Part {
        const char* name;
        uint16_t offset;
        uint16_t room;
    };
    for (const Part& part : {Part{"city", src::kCity, src::kCityRoom}, Part{"state", src::kState, kAnyLength}}) {
        const uint16_t length = textLength(record, recordLength, part.offset, part.room);
        const uint8_t* text = record + part.offset + 1;
        const auto taken = static_cast<uint16_t>(strnlen(reinterpret_cast<const char*>(text), length));
        if (taken < length)
            preview.add(UserChange::ZeroByte, offset + part.offset + 1u + taken,
                        "zero byte ends %s at character %u: %u character%s lost", part.name, unsigned{taken} + 1u,
                        unsigned{length} - taken, length - taken == 1 ? "" : "s");
    }
}

// The record's other changes, after the mapping of a converted record.
void findChanges(Preview& preview, uint64_t offset, const uint8_t* record, uint16_t recordLength) {
    FieldCut cuts[kMaxFieldCuts];
    const int count = findFieldCuts(record, recordLength, cuts);
    for (int i = 0; i < count; ++i)
        preview.add(cuts[i].unusable ? UserChange::Blank : UserChange::Cut, offset, "%s", cutText(cuts[i]).c_str());

    const uint16_t length = textLength(record, recordLength, src::kProfileName, kAnyLength);
    const uint8_t* name = record + src::kProfileName + 1;
    const ProfileNode* node = findProfile(preview.profiles, name, length);
    if (node != nullptr) {
        const std::string whole(reinterpret_cast<const char*>(name), length);
        const auto [made, isNew] = preview.madeBy.emplace(node, whole);
        const std::string& first = made->second;
        const bool same = first.size() == whole.size() &&
                          equalsIgnoringCase(reinterpret_cast<const uint8_t*>(first.data()), name, length);
        if (!isNew && !same) {
            preview.add(UserChange::Merged, offset + src::kProfileName, "profile: \"%s\" gets level %u of \"%s\"",
                        shownProfile(whole).c_str(), unsigned{node->level}, shownProfile(first).c_str());
        } else if (isNew && node->level == kHighestLevel && preview.madeBy.size() > kHighestLevel) {
            preview.add(UserChange::Merged, offset + src::kProfileName,
                        "profile: \"%s\" gets level %u, shared from the %uth on", shownProfile(whole).c_str(),
                        unsigned{kHighestLevel}, unsigned{kHighestLevel});
        }
    }
    for (const UserField& f : kUserFields) {
        if (f.conversion != Conversion::DayToDate) continue;
        const uint16_t day = readWord(record, f.source);
        if (day != 0 && std::memcmp(dayNumberToText(day) + 1, "000000", 6) == 0)
            preview.add(UserChange::Stored, offset + f.source, "stored: %s of day %u as 000000 (a year ending in 00)",
                        f.name, unsigned{day});
    }
}

// Maps the record as the conversion does and gathers what it changes; true when it converts.
// A record skipped loses nothing of its own to a zero byte: none of it is written.
bool previewRecord(Preview& preview, uint64_t offset, const uint8_t* record, uint16_t recordLength) {
    preview.events.clear();
    if (!mapUser(preview.target, record, recordLength, preview.profiles)) {
        ++preview.skipped;
        ++preview.counts[static_cast<size_t>(UserChange::Skipped)];
        return false;
    }
    ++preview.converted;
    findZeroEnds(preview, offset, record, recordLength);
    findChanges(preview, offset, record, recordLength);
    return true;
}

// The record's changes: those that lose data as errors, the others as notes (a listing shows
// them under its row).
void reportChanges(Look& look, const Preview& preview, const Where& where) {
    for (const UserEvent& e : preview.events) {
        const char* rule = kUserChangeNames[static_cast<size_t>(e.kind)][0];
        if (e.kind == UserChange::ZeroByte) {
            look.findings.errorOf(rule, where, e.offset, e.text.c_str());
            continue;
        }
        look.findings.noteOf(rule, where, e.offset, e.text.c_str());
        if (look.mode == Mode::List) {
            look.out.put("         ");
            look.out.put(e.text);
            look.out.put('\n');
        }
    }
}

void listRecord(Look& look, Preview& preview, const Where& where, uint64_t offset, const uint8_t* record,
                uint16_t recordLength) {
    Writer& out = look.out;
    const bool converted = previewRecord(preview, offset, record, recordLength);
    // Numbers wider than their room take it from the name.
    const auto n = static_cast<unsigned long long>(where.number);
    const size_t beyond =
        columnsBeyond(n, kRecordColumn) + (converted ? columnsBeyond(preview.converted, kTargetDigits) : 0);
    out.format("%8llu ", n);
    putShown(out, record + src::kUserName + 1, textLength(record, recordLength, src::kUserName, kAnyLength),
             kNameColumn - beyond);
    out.put(' ');
    putShown(out, record + src::kProfileName + 1, textLength(record, recordLength, src::kProfileName, kProfileColumn),
             kProfileColumn);
    if (!converted) {
        out.format(" skipped: %s\n", skipReasonText(skipReason(record, recordLength)));
    } else {
        // The sysop record is target record 0, so the users start at 1.
        out.format(" target record %lu, level %u\n", preview.converted, unsigned{preview.target[tgt::kSecurityLevel]});
    }
    reportChanges(look, preview, where);
}

void listEnd(Writer& out, const Preview& preview, uint64_t records, uint16_t recordLength) {
    unsigned profiles = 0;
    for (const ProfileNode* node = preview.profiles.first; node != nullptr; node = node->next) ++profiles;
    char line[160];
    std::snprintf(line, sizeof line, "%llu record%s of %u bytes: %lu to convert, %lu skipped, %u profile%s",
                  static_cast<unsigned long long>(records), records == 1 ? "" : "s", unsigned{recordLength},
                  preview.converted, preview.skipped, profiles, profiles == 1 ? "" : "s");
    putWithin(out, line);
    for (const ProfileNode* node = preview.profiles.first; node != nullptr; node = node->next) {
        out.format("  level %3u: ", unsigned{node->level});
        putShown(out, node->name, strnlen(reinterpret_cast<const char*>(node->name), kProfileNameSize));
        out.put('\n');
    }
    // Every kind of change counted, one line each, those that lose data first.
    bool any = false;
    for (size_t i = 0; i < kUserChangeKinds; ++i) {
        const unsigned long n = preview.counts[i];
        if (n == 0 || static_cast<UserChange>(i) == UserChange::Skipped) continue;
        if (!any) out.put("in all:\n");
        any = true;
        out.format("  %lu %s\n", n, kUserChangeNames[i][n == 1 ? 0 : 1]);
    }
}

}  // namespace

void lookAtWcUsers(ByteReader& file, Look& look) {
    Findings& findings = look.findings;
    // Bytes behind the record length stay zero, as in the conversion's own buffer.
    uint8_t record[kSourceBufferSize] = {};
    const uint32_t start = file.read(record, kLengthFieldEnd);
    if (file.failed()) return;
    if (start < kLengthFieldEnd) {
        findings.error({"record", 0}, 0, "the file is %u bytes long: too short to give its record length", start);
        return;
    }
    const uint16_t recordLength = readWord(record, src::kRecordLengthField);
    if (!usableRecordLength(recordLength)) {
        findings.error({"record", 0}, src::kRecordLengthField, "record length %u cannot be used (14 to %u bytes)",
                       unsigned{recordLength}, unsigned{kSourceBufferSize});
        return;
    }
    if (recordLength < src::kFullRecord)
        findings.note({"file"}, src::kRecordLengthField,
                      "records of %u bytes lack the fields from byte %u on (read as 0)", unsigned{recordLength},
                      unsigned{recordLength});
    if (look.mode == Mode::List) look.out.format("%8s %-25s %-11s %s\n", "Record", "Name", "Profile", "Converted as");

    Preview preview;
    uint64_t n = 0;
    for (uint32_t have = start;; ++n, have = 0) {
        const uint64_t offset = n * recordLength;
        have += file.read(record + have, recordLength - have);
        if (file.failed()) return;
        if (have == 0) break;
        const Where where{"record", static_cast<long long>(n)};
        if (have < recordLength) {
            findings.error(where, offset, "a partial last record of %u bytes", have);
            break;
        }
        if (offset > kReachableOffset) {
            findings.error(where, offset, "not reached: the conversion reads no record beyond 2 GiB");
            break;
        }
        switch (look.mode) {
        case Mode::List: listRecord(look, preview, where, offset, record, recordLength); break;
        case Mode::Json:
            putJson(look.out, n, record, recordLength);
            // Only what loses data is told beside the JSON Lines (notes show in a check alone).
            previewRecord(preview, offset, record, recordLength);
            reportChanges(look, preview, where);
            break;
        case Mode::Check:
            noteRecord(findings, where, offset, record, recordLength);
            if (!previewRecord(preview, offset, record, recordLength))
                findings.note(where, offset, "skipped: %s", skipReasonText(skipReason(record, recordLength)));
            reportChanges(look, preview, where);
            break;
        }
    }
    if (look.mode == Mode::List) listEnd(look.out, preview, n, recordLength);
}
