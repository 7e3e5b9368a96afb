// The Wildcat! user file, with a preview of what the user conversion makes of each record:
// the mapping, the level numbering and the cuts are the conversion's own.
#include <cstdio>
#include <cstring>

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
        findings.note(where, offset + src::kTime1, "time1 is %ld seconds, not a time of day", static_cast<long>(seconds));
}

struct Preview {
    uint8_t target[tgt::kRecordSize];
    unsigned long converted = 0;
    unsigned long skipped = 0;
    ProfileList profiles;
    Preview() { setSysopDefaults(target); }
};

void putCut(Writer& out, const FieldCut& cut) {
    out.put("         ");
    if (cut.joined) {
        out.format("cut: city %u characters (city, state) to %d\n", cut.length, cut.width);
    } else if (cut.unusable && cut.secret) {
        out.format("blank: %s has an unusable length\n", cut.field);
    } else if (cut.unusable) {
        out.format("blank: %s has length byte %u\n", cut.field, cut.length);
    } else if (cut.secret) {
        out.format("cut: %s to %d\n", cut.field, cut.width);
    } else {
        out.format("cut: %s %u characters to %d\n", cut.field, cut.length, cut.width);
    }
}

void listRecord(Writer& out, Preview& preview, uint64_t n, const uint8_t* record, uint16_t recordLength) {
    const bool converted = mapUser(preview.target, record, recordLength, preview.profiles);
    // The sysop record is target record 0, so the users start at 1.
    if (converted) ++preview.converted;
    // Numbers wider than their room take it from the name.
    const size_t beyond = columnsBeyond(n, kRecordColumn) + (converted ? columnsBeyond(preview.converted, kTargetDigits) : 0);
    out.format("%8llu ", static_cast<unsigned long long>(n));
    putShown(out, record + src::kUserName + 1, textLength(record, recordLength, src::kUserName, kAnyLength),
             kNameColumn - beyond);
    out.put(' ');
    putShown(out, record + src::kProfileName + 1,
             textLength(record, recordLength, src::kProfileName, kProfileColumn), kProfileColumn);
    if (!converted) {
        ++preview.skipped;
        out.format(" skipped: %s\n", skipReasonText(skipReason(record, recordLength)));
        return;
    }
    out.format(" target record %lu, level %u\n", preview.converted, unsigned{preview.target[tgt::kSecurityLevel]});
    FieldCut cuts[kMaxFieldCuts];
    const int count = findFieldCuts(record, recordLength, cuts);
    for (int i = 0; i < count; ++i) putCut(out, cuts[i]);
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
        findings.note({"file"}, src::kRecordLengthField, "records of %u bytes lack the fields from byte %u on (read as 0)",
                      unsigned{recordLength}, unsigned{recordLength});
    if (look.mode == Mode::List)
        look.out.format("%8s %-25s %-11s %s\n", "Record", "Name", "Profile", "Converted as");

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
        if (offset > kReachableOffset && look.mode == Mode::List) {
            look.out.put("         the conversion reads no record that starts beyond 2 GiB\n");
            break;
        }
        switch (look.mode) {
        case Mode::List: listRecord(look.out, preview, n, record, recordLength); break;
        case Mode::Json: putJson(look.out, n, record, recordLength); break;
        case Mode::Check: noteRecord(findings, where, offset, record, recordLength); break;
        }
    }
    if (look.mode == Mode::List) listEnd(look.out, preview, n, recordLength);
}
