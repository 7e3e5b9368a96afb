// The Corvane message base: a header block, then messages of a header and text blocks.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "encode/fields.h"
#include "encode/mbf_value.h"
#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/listing.h"
#include "inspect/record_fields.h"
#include "msgs/base.h"

namespace {

constexpr size_t kNumberColumn = 11;  // any 32-bit number
constexpr size_t kToColumn = 16;
constexpr size_t kFromColumn = 16;
constexpr size_t kSubjectColumn = 17;

// What the walk adds up over whole messages. highest and lowest mean nothing until any is set: the
// first message number seeds both, so a base of only negative numbers does not get a false 0 as
// its highest.
struct Counts {
    unsigned long long messages = 0;
    unsigned long long blocks = 1;  // the header block
    double highest = 0;
    double lowest = 0;
    bool any = false;
};

// The number right-aligned in its column; a text wider than the column takes the room from
// the one after it: the columns beyond it, returned.
size_t putNumberColumn(Writer& out, double value) {
    constexpr double kDigitsFit = 1e10;  // and a sign: the column's width
    // The range is tested before the casts, since a double beyond long long has no defined
    // conversion. -9999999999 still goes this way and fills all 11 places; 1.5 fails the last test
    // and is written as text.
    if (value > -kDigitsFit && value < kDigitsFit && value == static_cast<double>(static_cast<long long>(value))) {
        out.putNumber(static_cast<long long>(value), static_cast<int>(kNumberColumn));  // the usual case, kept cheap
        return 0;
    }
    char text[kNumberTextWidth + 1];
    const size_t length = numberText(text, sizeof text, value);
    for (size_t pad = length; pad < kNumberColumn; ++pad) out.put(' ');
    out.put(text, length);
    // A text of 13 characters returns 2, which listMessage takes off the next column so that the
    // rest of the line stays aligned.
    return length > kNumberColumn ? length - kNumberColumn : 0;
}

void listHeading(Writer& out) {
    // The widths here repeat the column constants above and have to change with them.
    out.format("%11s %s %-16s %-16s %-17s %-8s %s\n", "Msg#", "S", msg::kLineText1.name, msg::kLineText2.name,
               msg::kLineText3.name, "Date", "Blk");
}

void listMessage(Writer& out, const uint8_t* m) {
    const size_t beyond = putNumberColumn(out, mbfSingleValue(m + msg::kMessageNumber.offset));
    out.put(' ');
    putShown(out, m + msg::kStatus.offset, msg::kStatus.width);
    out.put(' ');
    putShown(out, m + msg::kLineText1.offset, msg::kLineText1.width, kToColumn - beyond);
    out.put(' ');
    putShown(out, m + msg::kLineText2.offset, msg::kLineText2.width, kFromColumn);
    out.put(' ');
    putShown(out, m + msg::kLineText3.offset, msg::kLineText3.width, kSubjectColumn);
    out.put(' ');
    putShown(out, m + msg::kDate.offset, msg::kDate.width);
    out.put(' ');
    out.putNumber(m[msg::kBlockCount.offset], 3);
    out.put('\n');
}

// The end of the text proper: behind its last byte that is not fill.
size_t textEnd(const uint8_t* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    // 0 for a text that is empty or all spaces; checkTextEnd tests for that before it looks at the
    // byte in front of the end.
    return length;
}

// Splits the text at its line ends and leaves them out. AB, E3h, E3h, CD, E3h gives the items AB,
// an empty one and CD; nothing follows the last line end, so it adds no empty item.
void putTextLines(JsonLine& json, const uint8_t* text, size_t end) {
    json.beginList("text");
    size_t start = 0;
    while (start < end) {
        const void* found = std::memchr(text + start, kTextLineEnd, end - start);
        if (found == nullptr) break;
        const auto at = static_cast<size_t>(static_cast<const uint8_t*>(found) - text);
        json.itemText(text + start, at - start);
        start = at + 1;
    }
    if (start < end) json.itemText(text + start, end - start);  // a text that lacks its last line end
    json.endList();
}

// Whether any of the n bytes is below 20h, eight at a time.
bool anyControl(const uint8_t* bytes, size_t n) {
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    constexpr uint64_t kSpaces = 0x2020202020202020ull;
    size_t i = 0;
    // A byte of 80h or more, such as E3h, is ruled out by ~word. A borrow can run on and mark a
    // space next to the byte that caused it, but only if that byte was below 20h, so the answer
    // for the eight stays right.
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        // A byte below 20h borrows from itself when 20h is taken away, and its top bit was clear.
        if (((word - kSpaces) & ~word & kHighs) != 0) return true;
    }
    for (; i < n; ++i)
        if (bytes[i] < ' ') return true;
    return false;
}

// The end of a text is judged by its last two blocks: the final line end must lie in the last
// block, with only spaces behind it. A listing reads no more of a text than that.
constexpr uint32_t kJudgedTail = 2 * kBlockSize;

// length is one or two whole blocks, not 0. Of 256 bytes, an end of 128 or less means that the
// last block is all spaces; an end of 200 is right if byte 199 is E3h. A single block of spaces
// falls in the first case too, as 0 + 128 <= 128.
void checkTextEnd(Findings& findings, const Where& where, uint64_t tailOffset, const uint8_t* tail, size_t length) {
    const size_t end = textEnd(tail, length);
    if (end + kBlockSize <= length) {
        findings.error(where, tailOffset + end, "a whole text block of spaces behind the text");
    } else if (end == 0 || tail[end - 1] != kTextLineEnd) {
        findings.error(where, tailOffset + end, "the text does not end with a line end (0xE3) and spaces");
    }
}

// Reports only the first control byte, so that a text full of them gives one note. The quick test
// in front spares the search byte by byte when there is nothing to find.
void noteControl(Findings& findings, const Where& where, uint64_t textOffset, const uint8_t* text, size_t length) {
    const size_t end = textEnd(text, length);
    if (!anyControl(text, end)) return;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] < ' ') {
            findings.note(where, textOffset + i, "the text holds %s (0x%02X)",
                          text[i] == 0 ? "a zero byte" : "a control character", unsigned{text[i]});
            return;
        }
    }
}

// What the conversion stores for the messages the walk found: the highest number, but not
// below 0, the lowest, but not above the start value, and the count. A base without messages
// whose header block is as created is what a run leaves that never got to store them: sound.
void checkHeaderCounts(Findings& findings, const uint8_t* header, const Counts& counts) {
    uint8_t start[4];
    // Taken through the stored form and back, so that the start value has a single's rounding and
    // can be compared exactly with the header's.
    toMbfSingle(start, kNoLowestNumber);
    const double startLowest = mbfSingleValue(start);
    struct Count {
        const char* name;
        size_t offset;
        double expected;
    };
    // Messages 5, 9 and 7 give 9, 5 and 3. A lone message -3 gives a highest of 0.
    const Count stored[] = {
        {"highest", msg::kHighMessageNumber.offset, counts.any ? std::max(0.0, counts.highest) : 0.0},
        {"lowest", msg::kLowMessageNumber.offset, counts.any ? std::min(startLowest, counts.lowest) : startLowest},
        {"count", msg::kMessageCount.offset, static_cast<double>(counts.messages)},
    };
    // The three counts as a new base holds them.
    static constexpr uint8_t kCreated[msg::kReservedNumber.offset] = {};
    // Only the bytes in front of the reserved number are compared, and only when the walk found no
    // message. Zero counts above existing messages go on to the loop and become errors.
    if (counts.messages == 0 && std::memcmp(header, kCreated, sizeof kCreated) == 0) {
        findings.note({"header"}, 0, "no messages and no counts stored: an empty base as a run creates it");
        return;
    }
    for (const Count& c : stored) {
        const double value = mbfSingleValue(header + c.offset);
        if (value == c.expected) continue;
        char says[kNumberTextWidth + 1];
        char give[kNumberTextWidth + 1];
        numberText(says, sizeof says, value);
        numberText(give, sizeof give, c.expected);
        findings.error({"header"}, c.offset, "the header says %s %s; the messages give %s", c.name, says, give);
    }
}

// The header block's fill and spare number, as the conversion leaves them.
void checkBaseHeader(Findings& findings, const uint8_t* header) {
    // Stops at the first byte that is not a space, so the fill gives at most one finding. The lock
    // bytes come first in it, so an odd one among them is reported as the error, ahead of a later
    // byte that is worth only a note.
    for (size_t i = msg::kBaseFill; i < kBlockSize; ++i) {
        if (header[i] == ' ') continue;
        if (i < msg::kBaseLockEnd)
            findings.error({"header"}, i, "byte %zu is 0x%02X, not a space: the base reads as locked", i,
                           unsigned{header[i]});
        else
            findings.note({"header"}, i, "byte %zu of the fill is 0x%02X, not a space", i, unsigned{header[i]});
        break;
    }
    constexpr msg::Field f = msg::kReservedNumber;
    // The literal holds five zero bytes with its terminator; a wider field would need a longer
    // one.
    if (std::memcmp(header + f.offset, "\0\0\0\0", f.width) != 0)
        findings.note({"header"}, f.offset, "%s is not 0", f.key);
}

constexpr bool isNumber(const msg::Field& f) { return f.kind == FieldKind::MbfSingle; }

// The header's numbers, message numbers and a date: each whole.
constexpr auto kHeaderNumbers = [] {
    // The count gives the array its size, so it has to be a constant of its own. A number field
    // added to kHeaderFields joins the checks by itself.
    constexpr auto count =
        static_cast<size_t>(std::count_if(msg::kHeaderFields.begin(), msg::kHeaderFields.end(), isNumber));
    std::array<msg::Field, count> numbers{};
    std::copy_if(msg::kHeaderFields.begin(), msg::kHeaderFields.end(), numbers.begin(), isNumber);
    return numbers;
}();

// The bytes a reader of the base tells messages by: their set values, and whole numbers.
void checkMessageHeader(Findings& findings, const Where& where, uint64_t offset, const uint8_t* m) {
    const uint8_t status = m[msg::kStatus.offset];
    if (status != msg::kStatusPublic && status != msg::kStatusPrivate && status != msg::kStatusPrivateFlagged)
        findings.error(where, offset + msg::kStatus.offset, "%s 0x%02X is none of ' ', '*' and '+'", msg::kStatus.key,
                       unsigned{status});
    const uint8_t fixed = m[msg::kFixedByte.offset];
    if (fixed != msg::kFixedByteValue)
        findings.error(where, offset + msg::kFixedByte.offset, "%s is 0x%02X, not 0x%02X", msg::kFixedByte.key,
                       unsigned{fixed}, unsigned{msg::kFixedByteValue});
    const uint8_t eMark = m[msg::kEMark.offset];
    if (eMark != msg::kEMarkSet && eMark != msg::kMarkClear)
        findings.error(where, offset + msg::kEMark.offset, "%s 0x%02X is neither 'E' nor ' '", msg::kEMark.key,
                       unsigned{eMark});
    const uint8_t rMark = m[msg::kRMark.offset];
    if (rMark != msg::kRMarkSet && rMark != msg::kMarkClear)
        findings.error(where, offset + msg::kRMark.offset, "%s 0x%02X is neither 'R' nor ' '", msg::kRMark.key,
                       unsigned{rMark});
    for (size_t i = 0; i < msg::kReserved.width; ++i)
        if (m[msg::kReserved.offset + i] != 0) {
            findings.error(where, offset + msg::kReserved.offset + i, "reserved byte %zu is 0x%02X, not 0", i,
                           unsigned{m[msg::kReserved.offset + i]});
            break;
        }
    // The value is read as a single whatever f.width says, which holds because isNumber lets only
    // MbfSingle fields into kHeaderNumbers.
    const auto checkWhole = [&](const msg::Field& f) {
        if (mbfIsWhole(m + f.offset, f.width)) return;
        char text[kNumberTextWidth + 1];
        numberText(text, sizeof text, mbfSingleValue(m + f.offset));
        findings.error(where, offset + f.offset, "%s is %s, not a whole number", f.key, text);
    };
    // Unrolled, so that each check has its field's place as a constant.
    const auto checkEach = [&]<size_t... I>(std::index_sequence<I...>) { (checkWhole(kHeaderNumbers[I]), ...); };
    checkEach(std::make_index_sequence<kHeaderNumbers.size()>{});
}

// The mark and the number have to agree: 'R' goes with a number above 0, anything else with 0 or
// less. 'R' with 0 gives a note, and so does ' ' with 12.
void noteMarks(Findings& findings, const Where& where, uint64_t offset, const uint8_t* m) {
    const bool marked = m[msg::kRMark.offset] == msg::kRMarkSet;
    if (marked != (mbfSingleValue(m + msg::kSecondNumber.offset) > 0))
        findings.note(where, offset + msg::kRMark.offset, "rMark is %s though secondNumber is %s",
                      marked ? "'R'" : "' '", marked ? "0 or less" : "above 0");
}

}  // namespace

void lookAtCvnMsgs(ByteReader& file, Look& look) {
    Findings& findings = look.findings;
    uint8_t header[kBlockSize];
    const uint32_t got = file.read(header, kBlockSize);
    // A failed read gives a short count too, so this test comes first; otherwise a disk error
    // would be reported as a file that is too short. The reader keeps the reason.
    if (file.failed()) return;
    if (got < kBlockSize) {
        findings.error({"header"}, 0, "the file is %u bytes long: no whole header block", got);
        return;
    }
    const int64_t size = file.size();
    // A size of 1000 is reported at 896, where the partial block starts. The walk goes on all the
    // same; an unknown size (-1) skips the test.
    if (size >= 0 && size % kBlockSize != 0)
        findings.error({"file"}, static_cast<uint64_t>(size - size % kBlockSize),
                       "its size %lld is not a multiple of 128", static_cast<long long>(size));
    checkBaseHeader(findings, header);
    switch (look.mode) {
    case Mode::List: {
        char high[kNumberTextWidth + 1];
        char low[kNumberTextWidth + 1];
        char count[kNumberTextWidth + 1];
        numberText(high, sizeof high, mbfSingleValue(header + msg::kHighMessageNumber.offset));
        numberText(low, sizeof low, mbfSingleValue(header + msg::kLowMessageNumber.offset));
        numberText(count, sizeof count, mbfSingleValue(header + msg::kMessageCount.offset));
        look.out.format("Header: highest %s, lowest %s, count %s\n", high, low, count);
        listHeading(look.out);
        break;
    }
    case Mode::Json: {
        JsonLine json(look.out);
        putJsonFields(json, header, baseHeaderFields());
        break;
    }
    case Mode::Check: noteOddFields(findings, {"header"}, 0, header, baseHeaderFields()); break;
    }

    // One buffer serves the whole walk, the header block in front and the text behind it. It is
    // not cleared between messages, so only bytes read for the current message may be looked at.
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[kBlockSize + kTextAreaSize]);
    if (!blocks) {
        findings.error({"file"}, kBlockSize, "no memory for a message");
        return;
    }
    uint8_t* message = blocks.get();
    uint8_t* text = message + kBlockSize;
    Counts counts;
    bool walked = true;
    double previous = 0;
    // Each message's block count leads to the next message. walked stays true only when the file
    // ends exactly behind a message or behind the header block.
    for (unsigned long long k = 1;; ++k) {
        const uint64_t offset = file.offset();
        const uint32_t headerGot = file.read(message, kBlockSize);
        if (file.failed()) return;
        if (headerGot == 0) break;
        const Where where{"message", static_cast<long long>(k)};
        if (headerGot < kBlockSize) {
            findings.error(where, offset, "the file ends %u bytes into its header", headerGot);
            walked = false;
            break;
        }
        const uint8_t blockCount = message[msg::kBlockCount.offset];
        // Tested before the subtraction below, which in unsigned arithmetic would turn 0 into a
        // length of nearly 4 GiB.
        if (blockCount == 0) {
            findings.error(where, offset + msg::kBlockCount.offset, "block count 0: the blocks cannot be walked on");
            walked = false;
            break;
        }
        // The count includes the header block: 10 blocks hold 1152 bytes of text, of which a
        // listing skips 896 and reads 256. With 3 blocks or fewer the tail is the whole text.
        const uint32_t textBytes = (uint32_t{blockCount} - 1) * kBlockSize;
        const uint32_t tailBytes = textBytes < kJudgedTail ? textBytes : kJudgedTail;
        uint32_t textGot = 0;
        if (look.mode == Mode::List) {
            textGot = static_cast<uint32_t>(file.skip(textBytes - tailBytes));
            // The tail goes where a full read would have put it, so checkTextEnd gets the same
            // address in every mode. After a short skip nothing is read, and the test of textGot
            // below reports it.
            if (textGot == textBytes - tailBytes) textGot += file.read(text + textGot, tailBytes);
        } else {
            textGot = file.read(text, textBytes);
        }
        if (file.failed()) return;
        if (textGot < textBytes) {
            findings.error(where, offset + msg::kBlockCount.offset,
                           "block count %u runs past the end: %u of %u text bytes there", unsigned{blockCount}, textGot,
                           textBytes);
            walked = false;
            break;
        }
        // Only a message that is there in full gets this far, so one cut off by the end of the
        // file is neither counted nor listed.
        const double number = mbfSingleValue(message + msg::kMessageNumber.offset);
        counts.highest = counts.any ? std::max(counts.highest, number) : number;
        counts.lowest = counts.any ? std::min(counts.lowest, number) : number;
        counts.any = true;
        ++counts.messages;
        counts.blocks += blockCount;

        switch (look.mode) {
        case Mode::List: listMessage(look.out, message); break;
        case Mode::Json: {
            JsonLine json(look.out);
            putJsonFields(json, message, messageHeaderFields());
            putTextLines(json, text, textEnd(text, textBytes));
            break;
        }
        case Mode::Check:
            noteOddFields(findings, where, offset, message, messageHeaderFields());
            noteMarks(findings, where, offset, message);
            // Compared with the message just before, not with the highest so far: 5, 9, 7, 8 gives
            // one note, at 7. An equal number gets a note too.
            if (k > 1 && number <= previous) {
                char now[kNumberTextWidth + 1];
                char before[kNumberTextWidth + 1];
                numberText(now, sizeof now, number);
                numberText(before, sizeof before, previous);
                findings.note(where, offset + msg::kMessageNumber.offset,
                              "message number %s does not increase (after %s)", now, before);
            }
            break;
        }
        checkMessageHeader(findings, where, offset, message);
        // With one block the tail is empty, and checkTextEnd would report a missing line end at
        // the offset of the next message.
        if (blockCount == 1)
            findings.error(where, offset + msg::kBlockCount.offset, "block count 1: a message without text");
        else
            checkTextEnd(findings, where, offset + kBlockSize + textBytes - tailBytes, text + textBytes - tailBytes,
                         tailBytes);
        // Needs the text in full, which a listing has not read.
        if (look.mode == Mode::Check && blockCount > 1)
            noteControl(findings, where, offset + kBlockSize, text, textBytes);
        previous = number;
    }
    // After a broken walk the counts cover only part of the base, and comparing them would add
    // false errors.
    if (walked) checkHeaderCounts(findings, header, counts);
    if (look.mode == Mode::List)
        look.out.format("%llu message%s in %llu blocks of 128 bytes\n", counts.messages,
                        counts.messages == 1 ? "" : "s", counts.blocks);
}
