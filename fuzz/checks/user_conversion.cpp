// The /USERS conversion over a source file of any bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "encode/ascii_case.h"
#include "encode/fields.h"
#include "fileio/file.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"
#include "platform/fake/fake_keyboard.h"
#include "run/convlog.h"
#include "run/switch_run.h"
#include "users/convert.h"
#include "users/target_file.h"
#include "users/target_record.h"

namespace fuzzcheck {

namespace {

constexpr const char* kSource = "WCUSERS";
constexpr const char* kTarget = "CVNUSERS";
constexpr const char* kReportName = "REPORT";
constexpr size_t kRecord = 400;
// The record length stands in bytes 12 and 13, so a source needs 14 bytes to state one. The same
// number is the shortest record length taken.
constexpr size_t kLengthFieldEnd = 14;
// The longest record length taken; a source that states more must be refused.
constexpr size_t kSourceBuffer = 4854;
constexpr size_t kNameOffset = 4;
constexpr size_t kNameWidth = 25;

const std::string kReportTitle =
    "                ZANTEX Security Profile -> Security Level Report\n"
    "                ================================================\n\n"
    "                              Name        -  Level\n"
    "                              --------------------\n";
constexpr size_t kReportLine = 51;  // 30 spaces, 10 name bytes, "  -    ", 3 digits, line end

struct Span {
    size_t offset;
    size_t width;
};

// The fixed-width text fields of a target record.
constexpr Span kTextFields[] = {{0, 25}, {25, 24}, {49, 12},  {61, 13},  {74, 13}, {87, 6},
                                {93, 5}, {101, 6}, {123, 30}, {153, 30}, {185, 6}};
// These also stand among the text fields; here they must hold digits alone.
constexpr Span kDateFields[] = {{87, 6}, {101, 6}, {185, 6}};
// Everything a converted user takes over from the first record unchanged.
constexpr Span kKeptFields[] = {{98, 3}, {183, 2}, {191, 17}, {224, 176}};

// The target name field a source record gives: its counted name, bounded by the record,
// upper-cased and space-filled; empty when the name counts as blank.
std::string expectedName(const uint8_t* record, size_t recordLength) {
    size_t length = record[kNameOffset];
    // A count from this limit up makes the name blank, so the record gives no user, whatever
    // characters follow.
    if (length >= kLengthUnusable) return {};
    // The count byte is at offset 4 and the characters start at 5, so a record of 14 bytes has
    // room for 9 of them, even when its count says 20.
    length = std::min({length, recordLength - kNameOffset - 1, kNameWidth});
    std::string field(kNameWidth, ' ');
    for (size_t i = 0; i < length; ++i) field[i] = static_cast<char>(asciiUpper(record[kNameOffset + 1 + i]));
    // The zero byte matters only for the blank test: two spaces, a zero and "AB" count as blank,
    // though letters follow. A name that is not blank is returned at its full width, with the zero
    // and what stands behind it.
    const size_t end = field.find('\0');
    const std::string upToZero = field.substr(0, end);
    if (upToZero.find_first_not_of(' ') == std::string::npos) return {};
    return field;
}

bool isDigits(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// The report: the title, one line per profile with levels 1, 2, ... (254 at most), a form feed.
// Returns the number of profiles listed, or -1 when the layout is wrong.
int checkReport(const std::string& report) {
    if (report.compare(0, kReportTitle.size(), kReportTitle) != 0) return -1;
    if (report.empty() || report.back() != '\f') return -1;
    // The two tests above keep this from wrapping below zero: a report of the title alone ends in
    // a line end, not a form feed, and has already been turned away.
    const size_t body = report.size() - kReportTitle.size() - 1;
    if (body % kReportLine != 0) return -1;
    const int lines = static_cast<int>(body / kReportLine);
    for (int i = 0; i < lines; ++i) {
        const std::string line = report.substr(kReportTitle.size() + static_cast<size_t>(i) * kReportLine, kReportLine);
        // The ten name bytes at 30 to 39 are left unchecked, as they come from the input; the
        // fixed parts around them must match exactly.
        if (line.compare(0, 30, std::string(30, ' ')) != 0) return -1;
        if (line.compare(40, 7, "  -    ") != 0 || line[50] != '\n') return -1;
        char level[4];
        std::snprintf(level, sizeof level, "%3d", i + 1 < 254 ? i + 1 : 254);
        if (line.compare(47, 3, level) != 0) return -1;
    }
    return lines;
}

}  // namespace

// Converts the bytes as a source file, then works out from the same bytes what the target must
// hold. A source with an unusable record length must be refused with an empty target; otherwise
// the target is the sysop record followed by one record for each name that is not blank, in source
// order. The verdict keeps the first broken property, so the order of the tests decides which one
// is told.
std::string checkUserConversion(const uint8_t* data, size_t size) {
    Scenario run;
    const std::vector<uint8_t> source(data, data + size);
    run.files.addFile(kSource, source);
    // Typed ahead, before the conversion runs; the report must later turn out to have been opened
    // under this name.
    run.fakeConsole->keyboard.pushText(kReportName);
    run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);

    run.logOn();
    const std::string parameters = (std::string(kSource) + ";" + kTarget);
    switchBegin(kUsersSwitch, parameters.c_str());  // as the front end brackets every switch
    convertUsers(parameters.c_str());
    switchEnd();

    Verdict v;
    v.require(run.logProblem().empty(), run.logProblem());
    const std::vector<uint8_t> target = run.files.bytes(kTarget);
    const std::string& out = run.console();
    v.require(run.files.bytes(kSource) == source, "the source file changed");
    v.require(run.files.openHandleCount() == 0, "a file handle was left open");
    v.require(handleNameTable().openCount() == 0, "a handle name was left in the table");
    v.require(run.report.open_ == 0, "the report device was left open");
    v.require(run.files.exists(kTarget), "no target file");

    // Low byte first: 0x90 and 0x01 give 400. A source too short to hold the field counts as
    // length 0 and so falls under the refused ones.
    const size_t recordLength = size >= kLengthFieldEnd ? size_t{data[12]} | size_t{data[13]} << 8 : 0;
    const bool refused = recordLength < kLengthFieldEnd || recordLength > kSourceBuffer;
    if (refused) {
        v.require(out == "Unable to initialize file...\n", "a refused source was not reported as such: " + out);
        // The target must exist even now, as tested above, but hold nothing.
        v.require(target.empty(), "a refused source left a non-empty target");
        v.require(run.report.opened.empty(), "a report was written for a refused source");
        const std::string verified = verifyAccepts("wcusers", kSource, kTarget);
        v.require(verified.empty(), verified);
        return v.text();
    }

    std::vector<std::string> names;
    // Only whole records count: with length 400 and 1000 bytes, two are read and the last 200
    // bytes give no user. The first record, whose length field serves for the whole file, is a
    // user record too.
    for (size_t n = 0; (n + 1) * recordLength <= size; ++n) {
        std::string name = expectedName(data + n * recordLength, recordLength);
        if (!name.empty()) names.push_back(name);
    }

    v.require(target.size() % kRecord == 0, "the target is not a whole number of records");
    v.require(target.size() == kRecord * (names.size() + 1), "target holds " + std::to_string(target.size() / kRecord) +
                                                                 " records, expected " +
                                                                 std::to_string(names.size() + 1));
    // The comparisons below index the target by the number of names, so they must not run on a
    // target of the wrong size.
    if (v.failed()) return v.text();

    uint8_t sysop[tgt::kRecordSize];
    setSysopDefaults(sysop);
    v.require(std::memcmp(target.data(), sysop, kRecord) == 0, "the first record is not the sysop record");

    const int profiles = checkReport(run.report.written);
    v.require(run.report.opened.size() == 1 && run.report.opened[0] == kReportName, "the report was not opened once");
    v.require(profiles >= 0, "the report's layout is wrong");
    // Fewer profiles than users is allowed, but a profile without a user is not.
    v.require(profiles <= static_cast<int>(names.size()), "more profiles than converted users");

    // A bad report layout gives profiles as -1, but the verdict has then failed and the loop does
    // not start. It also stops after the first record with a fault.
    for (size_t k = 0; k < names.size() && !v.failed(); ++k) {
        const uint8_t* record = target.data() + kRecord * (k + 1);
        const std::string which = "record " + std::to_string(k + 1) + ": ";
        v.require(std::string(reinterpret_cast<const char*>(record), kNameWidth) == names[k],
                  which + "wrong user name");
        for (const Span& f : kTextFields)
            v.require(!hasLowerCase(record + f.offset, f.width), which + "lower case in a text field");
        for (const Span& f : kDateFields)
            v.require(isDigits(record + f.offset, f.width), which + "a date is not digits");
        v.require(isDigits(record + 93, 2) && record[95] == ':' && isDigits(record + 96, 2),
                  which + "time is not HH:MM");
        for (const Span& f : kKeptFields)
            v.require(std::memcmp(record + f.offset, sysop + f.offset, f.width) == 0, which + "a kept field changed");
        const int level = record[tgt::kSecurityLevel];
        // Levels start at 1 and stop at 254, so with 300 profiles listed a record may still hold
        // no more than 254.
        v.require(level >= 1 && level <= std::min(profiles, 254), which + "security level not in the report");
    }
    v.require(out.find("\nFinished!\n\n") != std::string::npos, "no Finished line");
    const std::string found = checkFindsNoError("cvnusers", kTarget);
    v.require(found.empty(), found);
    const std::string verified = verifyAccepts("wcusers", kSource, kTarget);
    v.require(verified.empty(), verified);
    return v.text();
}

}  // namespace fuzzcheck
