/*
 * Tells the known file formats apart by a file's total size and its first bytes, and translates
 * between formats, their names and their descriptions. kindOf puts one format after another to
 * hasKind and takes the first that fits. hasKind joins size tests with the small predicates above
 * it, and their length tests come before the bytes they look at. No state is kept and no file is
 * read: the caller supplies the head bytes.
 */
#include "inspect/file_kind.h"

#include <cstring>
#include <string_view>

#include "encode/ascii_case.h"
#include "msgs/base.h"
#include "platform/dos_interface.h"
#include "users/record_bytes.h"
#include "users/source_file.h"
#include "users/source_record.h"
#include "users/target_record.h"

namespace {

struct KindName {
    const char* name;
    const char* description;
    Kind kind;
};
// The one table behind kindNamed, kindName and kindDescription. A Kind without a row could not be
// named on the command line and would be shown as an empty string.
constexpr KindName kKinds[] = {
    {"wcusers", "a Wildcat! user file", Kind::WcUsers},
    {"wcexport", "an export file", Kind::WcExport},
    {"cvnusers", "a Corvane user file", Kind::CvnUsers},
    {"cvnmsgs", "a Corvane message base", Kind::CvnMsgs},
};

constexpr uint8_t kCarriageReturn = 13;
constexpr int kTagLine = msg::lineNumber(msg::Line::TextTag);
bool allSpaces(const uint8_t* bytes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != ' ') return false;
    return true;
}

bool isYesNo(uint8_t c) { return c == 'N' || c == 'Y'; }

// A head shorter than a block fails before allSpaces runs, which has no length check of its own.
bool baseHeaderFill(const uint8_t* head, uint32_t length, size_t from) {
    return length >= kBlockSize && allSpaces(head, from, kBlockSize);
}

bool userRecordMarks(const uint8_t* head, uint32_t length) {
    return length >= tgt::kRecordSize && isYesNo(head[tgt::kYesNo1]) && isYesNo(head[tgt::kYesNo2]) &&
           isYesNo(head[tgt::kYesNo3]);
}

// Line 11 of the first record is "TEXT:", lines ending at a carriage return and the byte after it.
bool exportRecordStart(const uint8_t* head, uint32_t length) {
    // start is the offset of the current line. With "AB", a carriage return, a line feed and "C",
    // the first line ends at 2 and the second starts at 4.
    size_t start = 0;
    for (int line = 1; line <= kTagLine; ++line) {
        const void* found = std::memchr(head + start, kCarriageReturn, length - start);
        if (found == nullptr) return false;
        const auto end = static_cast<size_t>(static_cast<const uint8_t*>(found) - head);
        if (line == kTagLine)
            return std::string_view(reinterpret_cast<const char*>(head + start), end - start) == msg::kTextTag;
        // Both bytes of the line end must lie in the head. start is then at most length, so the
        // unsigned length - start of the next search cannot wrap.
        if (end + 2 > length) return false;
        start = end + 2;
    }
    return false;
}

// 0 stands for a head too short to hold the field.
uint16_t sourceRecordLength(const uint8_t* head, uint32_t length) {
    return length >= kLengthFieldEnd ? readWord(head, src::kRecordLengthField) : uint16_t{0};
}

}  // namespace

// name must not be null, because string_view measures it up to its zero byte.
std::optional<Kind> kindNamed(const char* name) {
    for (const KindName& k : kKinds)
        if (equalsIgnoringCase(std::string_view(name), std::string_view(k.name))) return k.kind;
    return std::nullopt;
}

const char* kindName(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "";
}

const char* kindDescription(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.description;
    return "";
}

// size is that of the whole file, length only that of the bytes at head. The order within each
// condition matters: a test that reads a fixed offset relies on the length test to its left.
bool hasKind(Kind kind, const uint8_t* head, uint32_t length, int64_t size) {
    switch (kind) {
    case Kind::CvnMsgs:
        // The fill's first bytes say whether the base is locked: a locked base is a base still.
        return size > 0 && size % kBlockSize == 0 && baseHeaderFill(head, length, msg::kBaseLockEnd) &&
               head[msg::kReservedNumber.offset] == 0 && head[msg::kReservedNumber.offset + 3] == 0;
    case Kind::CvnUsers:
        return size > 0 && size % tgt::kRecordSize == 0 && userRecordMarks(head, length) && head[tgt::kFlagSet1] == 1;
    case Kind::WcExport:
        // A DOS text that ends before its first byte is an export without records.
        return (length > 0 && head[0] == plat::kEndOfFileMark) || exportRecordStart(head, length);
    case Kind::WcUsers: {
        // This length comes from the file itself, so it has to pass the range tests before it
        // counts as a mark.
        const uint16_t recordLength = sourceRecordLength(head, length);
        return usableRecordLength(recordLength) && recordLength >= src::kFullRecord && size >= recordLength &&
               head[src::kUserName] < 128;
    }
    }
    return false;
}

std::optional<Kind> kindOf(const uint8_t* head, uint32_t length, int64_t size) {
    // The binary formats first: their marks are the firmest.
    for (const Kind kind : {Kind::CvnMsgs, Kind::CvnUsers, Kind::WcExport, Kind::WcUsers})
        if (hasKind(kind, head, length, size)) return kind;
    return std::nullopt;
}
