// The message base's fixed layouts as tables: the header that starts every message, the numbers
// of the base's header block, and the field lines of an export record with the header field
// each is stored in. The export reader, the base, the inspector and tools/mkexport walk them,
// so a field is one row here; the checks at the end prove that the rows tile their blocks and
// that every row's kind agrees with its width.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "encode/field_kind.h"

inline constexpr uint16_t kBlockSize = 128;

namespace msg {

struct Field {
    const char* key;   // its JSON key, and its name in findings
    const char* name;  // what listings and previews call it
    uint16_t offset;
    uint16_t width;
    FieldKind kind;
};

// The message header, the first block of a message, one row a field.
// clang-format off
//                                       key              name             offset width kind
inline constexpr Field kStatus        = {"status",        "status",          0,   1,  FieldKind::Mark};
inline constexpr Field kMessageNumber = {"messageNumber", "messageNumber",   1,   4,  FieldKind::MbfSingle};
inline constexpr Field kSecondNumber  = {"secondNumber",  "secondNumber",    5,   4,  FieldKind::MbfSingle};
inline constexpr Field kBlockCount    = {"blockCount",    "blockCount",      9,   1,  FieldKind::Byte};
inline constexpr Field kDate          = {"date",          "date",           10,   8,  FieldKind::DashedDate};
inline constexpr Field kTime          = {"time",          "time",           18,   5,  FieldKind::Time};
inline constexpr Field kLineText1     = {"lineText1",     "To",             23,  25,  FieldKind::Text};
inline constexpr Field kDateNumber    = {"dateNumber",    "dateNumber",     48,   4,  FieldKind::MbfSingle};
inline constexpr Field kTime2         = {"time2",         "time2",          52,   5,  FieldKind::Time};
inline constexpr Field kRMark         = {"rMark",         "rMark",          57,   1,  FieldKind::Mark};
inline constexpr Field kLineText2     = {"lineText2",     "From",           58,  25,  FieldKind::Text};
inline constexpr Field kLineText3     = {"lineText3",     "Subject",        83,  25,  FieldKind::Text};
inline constexpr Field kBlankText     = {"blankText",     "blankText",     108,  12,  FieldKind::Text};
inline constexpr Field kFixedByte     = {"fixedByte",     "fixedByte",     120,   1,  FieldKind::Byte};
inline constexpr Field kEMark         = {"eMark",         "eMark",         121,   1,  FieldKind::Mark};
inline constexpr Field kReserved      = {"reserved",      "reserved",      122,   6,  FieldKind::Bytes};
// clang-format on

// In offset order: the JSON output, the check's notes and --verify's differences walk it.
inline constexpr std::array kHeaderFields = {
    kStatus, kMessageNumber, kSecondNumber, kBlockCount, kDate,      kTime,      kLineText1, kDateNumber,
    kTime2,  kRMark,         kLineText2,    kLineText3,  kBlankText, kFixedByte, kEMark,     kReserved};

// The values the header's marks and fixed byte take.
inline constexpr uint8_t kStatusPublic = ' ';
inline constexpr uint8_t kStatusPrivate = '*';
inline constexpr uint8_t kStatusPrivateFlagged = '+';
inline constexpr uint8_t kRMarkSet = 'R';
inline constexpr uint8_t kEMarkSet = 'E';
inline constexpr uint8_t kMarkClear = ' ';
inline constexpr uint8_t kFixedByteValue = 0xE1;

// The base's header block, block 0: four numbers, then spaces from kBaseFill to its end.
// clang-format off
inline constexpr Field kHighMessageNumber = {"highMessageNumber", "highMessageNumber",  0, 4, FieldKind::MbfSingle};
inline constexpr Field kLowMessageNumber  = {"lowMessageNumber",  "lowMessageNumber",   4, 4, FieldKind::MbfSingle};
inline constexpr Field kMessageCount      = {"messageCount",      "messageCount",       8, 4, FieldKind::MbfSingle};
inline constexpr Field kReservedNumber    = {"reservedNumber",    "reservedNumber",    12, 4, FieldKind::MbfSingle};
// clang-format on
inline constexpr std::array kBaseFields = {kHighMessageNumber, kLowMessageNumber, kMessageCount, kReservedNumber};
inline constexpr uint16_t kBaseFill = 16;
// The fill's first bytes not being spaces makes the base read as locked.
inline constexpr uint16_t kBaseLockEnd = kBaseFill + 6;

// The field lines of an export record in file order: line n is row n - 1. (An int, as the
// reader counts them: a narrower type costs its loop instructions.)
enum class Line : int { Text1, Text2, Text3, MessageNumber, SecondNumber, Date, Time, Status, Flag, Echo, TextTag };

// What the export reader makes of a field line.
enum class Store : uint8_t {
    Copy,    // copyToField into the field, cut to its width
    Number,  // the number the line reads as, as an MbfSingle
    Mark,    // a mark of the field set from what the line says
    None,    // only checked: it must say kTextTag
};

struct FieldLine {
    Line line;
    const char* key;      // its key in a description for tools/mkexport
    const char* jsonKey;  // the inspector's name for it; "": the key of its field
    Field field;          // the header field it is stored in (none for Store::None)
    Store store;
};

// clang-format off
inline constexpr std::array kFieldLines = {
    //        line                 description  JSON       field           store
    FieldLine{Line::Text1,         "text1",     "",        kLineText1,     Store::Copy},
    FieldLine{Line::Text2,         "text2",     "",        kLineText2,     Store::Copy},
    FieldLine{Line::Text3,         "text3",     "",        kLineText3,     Store::Copy},
    FieldLine{Line::MessageNumber, "number",    "",        kMessageNumber, Store::Number},
    FieldLine{Line::SecondNumber,  "second",    "",        kSecondNumber,  Store::Number},  // and rMark
    FieldLine{Line::Date,          "date",      "",        kDate,          Store::Copy},    // and its dashes
    FieldLine{Line::Time,          "time",      "",        kTime,          Store::Copy},
    FieldLine{Line::Status,        "status",    "",        kStatus,        Store::Mark},
    FieldLine{Line::Flag,          "flag",      "flag",    kStatus,        Store::Mark},    // flags a private one
    FieldLine{Line::Echo,          "echo",      "echo",    kEMark,         Store::Mark},
    FieldLine{Line::TextTag,       "tag",       "textTag", {},             Store::None},
};
// clang-format on
inline constexpr char kTextTag[] = "TEXT:";

constexpr const FieldLine& fieldLine(Line line) { return kFieldLines[static_cast<size_t>(line)]; }
// Its number within the record, as the log and the inspector count lines.
constexpr int lineNumber(Line line) { return static_cast<int>(line) + 1; }
constexpr const char* jsonKey(const FieldLine& l) { return l.jsonKey[0] != '\0' ? l.jsonKey : l.field.key; }

namespace checks {

template <size_t N>
constexpr bool tile(const std::array<Field, N>& fields, uint16_t end) {
    uint16_t next = 0;
    for (const Field& f : fields) {
        if (f.offset != next || !widthFits(f.kind, f.width)) return false;
        next = static_cast<uint16_t>(next + f.width);
    }
    return next == end;
}

// Each store reads into one kind of field, one of the header's; every row stands at its own
// line's place. (Addresses are not compared: under the sanitizers they are no constants.)
constexpr bool isHeaderField(const Field& f) {
    for (const Field& h : kHeaderFields)
        if (h.offset == f.offset && h.width == f.width && h.kind == f.kind) return true;
    return false;
}
constexpr bool linesFit() {
    for (size_t i = 0; i < kFieldLines.size(); ++i) {
        const FieldLine& l = kFieldLines[i];
        if (static_cast<size_t>(l.line) != i) return false;
        const FieldKind kind = l.field.kind;
        bool fits = false;
        switch (l.store) {
        case Store::Copy:
            fits = kind == FieldKind::Text || kind == FieldKind::DashedDate || kind == FieldKind::Time;
            break;
        case Store::Number: fits = kind == FieldKind::MbfSingle; break;
        case Store::Mark: fits = kind == FieldKind::Mark; break;
        case Store::None: fits = l.field.width == 0 && l.jsonKey[0] != '\0'; break;
        }
        if (!fits || (l.store != Store::None && !isHeaderField(l.field))) return false;
    }
    return true;
}

}  // namespace checks

static_assert(checks::tile(kHeaderFields, kBlockSize), "the header fields fill the message header");
static_assert(checks::tile(kBaseFields, kBaseFill), "the base's numbers come before its fill");
static_assert(checks::linesFit());
static_assert(kFieldLines.size() == 11 && fieldLine(Line::TextTag).store == Store::None,
              "a record's field lines end with the text tag");

}  // namespace msg
