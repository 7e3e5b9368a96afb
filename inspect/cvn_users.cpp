// The Corvane user file: 400-byte records, record 0 the sysop record.

#include <cstring>

#include "encode/mbf_value.h"
#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/listing.h"
#include "inspect/record_fields.h"
#include "users/target_file.h"
#include "users/target_record.h"

namespace {

// The widths in listHeading's format repeat these and have to change with them.
constexpr size_t kNameColumn = 25;
constexpr size_t kCityColumn = 24;
constexpr size_t kRecordColumn = 8;

void listHeading(Writer& out) {
    out.format("%8s %-25s %-24s %5s %-6s %s\n", "Record", "Name", "City", "Level", "Date1", "Time1");
}

void listRecord(Writer& out, uint64_t n, const uint8_t* r) {
    out.format("%8llu ", static_cast<unsigned long long>(n));
    // A record number wider than its column takes its room from the name.
    putShown(out, r + tgt::kUserName, static_cast<size_t>(tgt::kUserNameWidth),
             kNameColumn - columnsBeyond(n, kRecordColumn));
    out.put(' ');
    putShown(out, r + tgt::kCity, static_cast<size_t>(tgt::kCityWidth), kCityColumn);
    out.format(" %5u ", unsigned{r[tgt::kSecurityLevel]});
    putShown(out, r + tgt::kDate1, static_cast<size_t>(tgt::kDateWidth));
    out.put(' ');
    putShown(out, r + tgt::kTime1, static_cast<size_t>(tgt::kTimeWidth));
    out.put('\n');
}

// A name the conversion skips: only spaces up to its end or to a zero byte.
bool blankName(const uint8_t* r) {
    for (int16_t i = 0; i < tgt::kUserNameWidth; ++i) {
        // A zero byte ends the name, so what stands behind it does not matter: two spaces, 00h and
        // BOB is blank as well.
        if (r[tgt::kUserName + i] == 0) return true;
        if (r[tgt::kUserName + i] != ' ') return false;
    }
    return true;
}

// Finds the field that covers a byte, not only one that starts there: a field at 10 with width 4
// is found for 10 to 13. nullptr means that no field covers it, which checkSysopRecord words as "a
// byte".
const FieldSpec* fieldAt(size_t offset) {
    for (const FieldSpec& f : cvnUserFields())
        if (offset >= f.offset && offset < size_t{f.offset} + f.width) return &f;
    return nullptr;
}

// Record 0 as the conversion writes it, the password (a setting) aside.
void checkSysopRecord(Findings& findings, const uint8_t* r) {
    // setSysopDefaults has to fill the whole array, which starts uninitialised and is then
    // compared byte by byte.
    uint8_t sysop[tgt::kRecordSize];
    setSysopDefaults(sysop);
    for (size_t i = 0; i < tgt::kRecordSize; ++i) {
        if (i >= tgt::kPassword && i < size_t{tgt::kPassword} + tgt::kPasswordWidth) continue;
        if (r[i] == sysop[i]) continue;
        const FieldSpec* f = fieldAt(i);
        // Record 0 starts the file, so i is the file offset as well. One difference is enough to
        // tell that the record is another, and the return keeps the rest from flooding the
        // findings.
        findings.error({"record", 0}, i, "not the sysop record the conversion writes: %s differs",
                       f != nullptr ? f->name : "a byte");
        return;
    }
}

void checkNumbers(Findings& findings, const Where& where, uint64_t offset, const uint8_t* r) {
    char text[kNumberTextWidth + 1];
    // fieldAt's result is used at once, so each offset listed here has to lie in a field of
    // cvnUserFields(). A count of -512.5 gives only the error, -512 only the note.
    for (const uint16_t at : {tgt::kByteCount1, tgt::kByteCount2, tgt::kByteCount3}) {
        // A negative count comes from a negative source count, which the conversion copies.
        if (!mbfIsWhole(r + at, tgt::kMbfDoubleSize)) {
            numberText(text, sizeof text, mbfDoubleValue(r + at));
            findings.error(where, offset + at, "%s is %s, not a whole number", fieldAt(at)->name, text);
        } else if (mbfIsNegative(r + at, tgt::kMbfDoubleSize)) {
            numberText(text, sizeof text, mbfDoubleValue(r + at));
            findings.note(where, offset + at, "%s is negative (%s)", fieldAt(at)->name, text);
        }
    }
    static constexpr uint8_t kZeros[tgt::kMsgNumbersSize] = {};
    // Only a record with some byte set in its numbers goes on to the loop, which reports each bad
    // number and not just the first.
    if (std::memcmp(r + tgt::kMsgNumbers, kZeros, sizeof kZeros) == 0) return;  // as the conversion writes them
    for (uint16_t i = 0; i < tgt::kMsgNumberCount; ++i) {
        const uint8_t* number = r + tgt::kMsgNumbers + size_t{i} * tgt::kMbfSingleSize;
        if (mbfIsWhole(number, tgt::kMbfSingleSize) && !mbfIsNegative(number, tgt::kMbfSingleSize)) continue;
        numberText(text, sizeof text, mbfSingleValue(number));
        findings.error(where, offset + static_cast<uint64_t>(number - r), "msgNumbers[%u] is %s, not a message number",
                       unsigned{i}, text);
    }
}

// Runs for each whole record in every mode. Record 0 goes through the name and number checks too,
// after its comparison with the sysop record.
void checkRecord(Mode mode, Findings& findings, const Where& where, uint64_t offset, const uint8_t* r) {
    if (mode == Mode::Check) noteOddFields(findings, where, offset, r, cvnUserFields());
    if (where.number == 0) checkSysopRecord(findings, r);
    if (blankName(r)) {
        findings.error(where, offset + tgt::kUserName, "userName is blank: no one can log on with it");
    } else {
        // Looks at the full width, behind a zero byte too, and stops at the first lower-case
        // letter.
        for (int16_t i = 0; i < tgt::kUserNameWidth; ++i) {
            const uint8_t c = r[tgt::kUserName + i];
            if (c >= 'a' && c <= 'z') {
                findings.error(where, offset + tgt::kUserName + static_cast<uint64_t>(i),
                               "userName holds lower-case letters: logons look up upper case");
                break;
            }
        }
    }
    checkNumbers(findings, where, offset, r);
}

}  // namespace

void lookAtCvnUsers(ByteReader& file, Look& look) {
    if (look.mode == Mode::List) listHeading(look.out);
    uint8_t record[tgt::kRecordSize];
    uint64_t n = 0;
    // n goes up only after a whole record has been checked, so it ends as their count. A file of
    // 1000 bytes leaves with n at 2: an error for the 200 bytes of the third, and a last line that
    // speaks of 2 records and 1 user.
    for (;; ++n) {
        const uint64_t offset = file.offset();
        const uint32_t got = file.read(record, tgt::kRecordSize);
        // Comes before the tests of got, since a failed read can also give 0 or a short count.
        if (file.failed()) return;
        if (got == 0) break;
        const Where where{"record", static_cast<long long>(n)};
        if (got < tgt::kRecordSize) {
            look.findings.error(where, offset, "the file ends %u bytes into a record (not a multiple of 400)", got);
            break;
        }
        switch (look.mode) {
        case Mode::List: listRecord(look.out, n, record); break;
        case Mode::Json: {
            JsonLine json(look.out);
            json.integer("record", static_cast<long long>(n));
            putJsonFields(json, record, cvnUserFields());
            break;
        }
        case Mode::Check: break;
        }
        // Errors are found in every mode alike; notes only show in a check.
        checkRecord(look.mode, look.findings, where, offset, record);
    }
    // A file of 200 bytes leaves n at 0 too, but has its error already; its offset of 200 tells it
    // from an empty one.
    if (n == 0 && file.offset() == 0) look.findings.error({"file"}, 0, "the file is 0 bytes long: no sysop record");
    if (look.mode == Mode::List)
        look.out.format("%llu record%s of 400 bytes: the sysop record and %llu user%s\n",
                        static_cast<unsigned long long>(n), n == 1 ? "" : "s",
                        static_cast<unsigned long long>(n > 0 ? n - 1 : 0), n == 2 ? "" : "s");
}
