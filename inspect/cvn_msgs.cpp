// The Corvane message base: a header block, then messages of a header and text blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "encode/fields.h"
#include "inspect/cp437_text.h"
#include "inspect/json_line.h"
#include "inspect/kinds.h"
#include "inspect/mbf_value.h"
#include "inspect/record_fields.h"
#include "msgs/base.h"

namespace {

constexpr size_t kToColumn = 17;
constexpr size_t kFromColumn = 17;
constexpr size_t kSubjectColumn = 18;
constexpr double kWideNumber = 1e8;  // wider than the listing's number column

struct Counts {
    unsigned long long messages = 0;
    unsigned long long blocks = 1;  // the header block
    double highest = 0;
    double lowest = 0;
    bool any = false;
};

void putNumberColumn(Writer& out, double value) {
    if (value < kWideNumber && value > -kWideNumber / 10 && value == std::floor(value))
        out.putNumber(static_cast<long long>(value), 8);
    else
        out.format("%8.2g", value);
}

void listHeading(Writer& out) {
    out.format("%8s %s %-17s %-17s %-18s %-8s %s\n", "Msg#", "S", "To", "From", "Subject", "Date", "Blk");
}

void listMessage(Writer& out, const uint8_t* m) {
    putNumberColumn(out, mbfSingleValue(m + kMsgMessageNumber));
    out.put(' ');
    putShown(out, m + kMsgStatus, 1);
    out.put(' ');
    putShown(out, m + kMsgLineText1, static_cast<size_t>(kLineTextWidth), kToColumn);
    out.put(' ');
    putShown(out, m + kMsgLineText2, static_cast<size_t>(kLineTextWidth), kFromColumn);
    out.put(' ');
    putShown(out, m + kMsgLineText3, static_cast<size_t>(kLineTextWidth), kSubjectColumn);
    out.put(' ');
    putShown(out, m + kMsgDate, static_cast<size_t>(kDateWidth));
    out.put(' ');
    out.putNumber(m[kMsgBlockCount], 3);
    out.put('\n');
}

// The end of the text proper: behind its last byte that is not fill.
size_t textEnd(const uint8_t* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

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

void checkTextEnd(Findings& findings, const Where& where, uint64_t tailOffset, const uint8_t* tail, size_t length) {
    const size_t end = textEnd(tail, length);
    if (end + kBlockSize <= length) {
        findings.error(where, tailOffset + end, "a whole text block of spaces behind the text");
    } else if (end == 0 || tail[end - 1] != kTextLineEnd) {
        findings.error(where, tailOffset + end, "the text does not end with a line end (0xE3) and spaces");
    }
}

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
// below 0, the lowest, but not above the start value, and the count.
void checkHeaderCounts(Findings& findings, const uint8_t* header, const Counts& counts) {
    uint8_t start[4];
    toMbfSingle(start, kNoLowestNumber);
    const double startLowest = mbfSingleValue(start);
    const double high = counts.any ? std::max(0.0, counts.highest) : 0.0;
    const double low = counts.any ? std::min(startLowest, counts.lowest) : startLowest;
    const double count = static_cast<double>(counts.messages);
    const double storedHigh = mbfSingleValue(header + kBaseHighMessageNumber);
    const double storedLow = mbfSingleValue(header + kBaseLowMessageNumber);
    const double storedCount = mbfSingleValue(header + kBaseMessageCount);
    if (storedHigh != high || storedLow != low || storedCount != count)
        findings.error({"header"}, 0,
                       "the header says highest %.9g, lowest %.9g, count %.9g; the messages give %.9g, %.9g, %.9g",
                       storedHigh, storedLow, storedCount, high, low, count);
}

}  // namespace

void lookAtCvnMsgs(ByteReader& file, Look& look) {
    Findings& findings = look.findings;
    uint8_t header[kBlockSize];
    const uint32_t got = file.read(header, kBlockSize);
    if (got < kBlockSize) {
        findings.error({"header"}, 0, "the file is %u bytes long: no whole header block", got);
        return;
    }
    const int64_t size = file.size();
    if (size >= 0 && size % kBlockSize != 0)
        findings.error({"file"}, static_cast<uint64_t>(size - size % kBlockSize),
                       "its size %lld is not a multiple of 128", static_cast<long long>(size));
    switch (look.mode) {
    case Mode::List:
        // Eight digits hold every whole number an MBF single stores exactly.
        look.out.format("Header: highest %.8g, lowest %.8g, count %.8g\n", mbfSingleValue(header + kBaseHighMessageNumber),
                        mbfSingleValue(header + kBaseLowMessageNumber), mbfSingleValue(header + kBaseMessageCount));
        listHeading(look.out);
        break;
    case Mode::Json: {
        JsonLine json(look.out);
        putJsonFields(json, header, baseHeaderFields());
        break;
    }
    case Mode::Check: noteOddFields(findings, {"header"}, 0, header, baseHeaderFields()); break;
    }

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
    for (unsigned long long k = 1;; ++k) {
        const uint64_t offset = file.offset();
        const uint32_t headerGot = file.read(message, kBlockSize);
        if (headerGot == 0) break;
        const Where where{"message", static_cast<long long>(k)};
        if (headerGot < kBlockSize) {
            findings.error(where, offset, "the file ends %u bytes into its header", headerGot);
            walked = false;
            break;
        }
        const uint8_t blockCount = message[kMsgBlockCount];
        if (blockCount == 0) {
            findings.error(where, offset + kMsgBlockCount, "block count 0: the blocks cannot be walked on");
            walked = false;
            break;
        }
        const uint32_t textBytes = (uint32_t{blockCount} - 1) * kBlockSize;
        const uint32_t tailBytes = textBytes < kJudgedTail ? textBytes : kJudgedTail;
        uint32_t textGot = 0;
        if (look.mode == Mode::List) {
            textGot = static_cast<uint32_t>(file.skip(textBytes - tailBytes));
            if (textGot == textBytes - tailBytes) textGot += file.read(text + textGot, tailBytes);
        } else {
            textGot = file.read(text, textBytes);
        }
        if (textGot < textBytes) {
            findings.error(where, offset + kMsgBlockCount,
                           "block count %u runs past the end of the file (%u of its %u text bytes are there)",
                           unsigned{blockCount}, textGot, textBytes);
            walked = false;
            break;
        }
        const double number = mbfSingleValue(message + kMsgMessageNumber);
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
            if (k > 1 && number <= previous)
                findings.note(where, offset + kMsgMessageNumber, "message number %.9g does not increase (after %.9g)",
                              number, previous);
            break;
        }
        if (blockCount == 1)
            findings.error(where, offset + kMsgBlockCount, "block count 1: a message without text");
        else
            checkTextEnd(findings, where, offset + kBlockSize + textBytes - tailBytes, text + textBytes - tailBytes,
                         tailBytes);
        if (look.mode == Mode::Check && blockCount > 1) noteControl(findings, where, offset + kBlockSize, text, textBytes);
        previous = number;
    }
    if (file.failed()) {
        findings.error({"file"}, file.offset(), "a read failed (code %u)", unsigned{file.errorCode()});
        walked = false;
    }
    if (walked) checkHeaderCounts(findings, header, counts);
    if (look.mode == Mode::List)
        look.out.format("%llu message%s in %llu blocks of 128 bytes\n", counts.messages, counts.messages == 1 ? "" : "s",
                        counts.blocks);
}
