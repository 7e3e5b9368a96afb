// The Corvane user file: 400-byte records, record 0 the sysop record.

#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/record_fields.h"
#include "users/target_record.h"

namespace {

constexpr size_t kNameColumn = 25;
constexpr size_t kCityColumn = 24;

void listHeading(Writer& out) {
    out.format("%8s %-25s %-24s %5s %-6s %s\n", "Record", "Name", "City", "Level", "Date1", "Time1");
}

void listRecord(Writer& out, uint64_t n, const uint8_t* r) {
    out.format("%8llu ", static_cast<unsigned long long>(n));
    putShown(out, r + tgt::kUserName, static_cast<size_t>(tgt::kUserNameWidth), kNameColumn);
    out.put(' ');
    putShown(out, r + tgt::kCity, static_cast<size_t>(tgt::kCityWidth), kCityColumn);
    out.format(" %5u ", unsigned{r[tgt::kSecurityLevel]});
    putShown(out, r + tgt::kDate1, static_cast<size_t>(tgt::kDateWidth));
    out.put(' ');
    putShown(out, r + tgt::kTime1, static_cast<size_t>(tgt::kTimeWidth));
    out.put('\n');
}

}  // namespace

void lookAtCvnUsers(ByteReader& file, Look& look) {
    if (look.mode == Mode::List) listHeading(look.out);
    uint8_t record[tgt::kRecordSize];
    uint64_t n = 0;
    for (;; ++n) {
        const uint64_t offset = file.offset();
        const uint32_t got = file.read(record, tgt::kRecordSize);
        if (got == 0) break;
        const Where where{"record", static_cast<long long>(n)};
        if (got < tgt::kRecordSize) {
            look.findings.error(where, offset, "the file ends %u bytes into a record: its size is not a multiple of 400",
                                got);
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
        case Mode::Check: noteOddFields(look.findings, where, offset, record, cvnUserFields()); break;
        }
    }
    if (file.failed()) look.findings.error({"file"}, file.offset(), "a read failed (code %u)", unsigned{file.errorCode()});
    if (look.mode == Mode::List)
        look.out.format("%llu record%s of 400 bytes: the sysop record and %llu user%s\n",
                        static_cast<unsigned long long>(n), n == 1 ? "" : "s",
                        static_cast<unsigned long long>(n > 0 ? n - 1 : 0), n == 2 ? "" : "s");
}
