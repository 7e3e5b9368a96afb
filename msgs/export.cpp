#include "msgs/export.h"

#include <cstring>
#include <utility>

#include "encode/calendar.h"
#include "encode/fields.h"
#include "msgs/msg_log.h"
#include "msgs/number.h"

namespace {

using msg::Line;

// Sets a mark at index limit - 1 of line: the reader leaves it alone unless it cut the line
// there, when its zero byte lands on it.
void markCut(char* line, int16_t limit) { line[limit - 1] = 1; }
bool wasCut(const char* line, int16_t limit) { return line[limit - 1] == 0; }

// One field line. A line longer than the field limit keeps its first 126 characters; the rest,
// up to its line end, is read and dropped so that the record's later lines stay in place.
int16_t readFieldLine(TextReader* reader, char (&line)[kFieldLineLimit], int lineNumber, uint16_t* lineLength) {
    markCut(line, kFieldLineLimit);
    int16_t result = textReadLine(line, kFieldLineLimit, reader, lineLength);
    bool cut = result == 0 && wasCut(line, kFieldLineLimit);
    constexpr uint32_t kKept = kFieldLineLimit - 1;
    uint32_t length = kKept;
    while (cut) {
        char rest[kFieldLineLimit];
        markCut(rest, kFieldLineLimit);
        uint16_t restLength = 0;
        result = textReadLine(rest, kFieldLineLimit, reader, &restLength);
        if (result >= 0) length += restLength;
        cut = result == 0 && wasCut(rest, kFieldLineLimit);
    }
    if (length > kKept) msgLogFieldCut(lineNumber, length, kKept);
    if (result == 0) msgLogFieldLine(lineNumber, line);
    return result;
}

// A line could not be had because a read was given up on, not because the data ended.
bool readFailed(int16_t result, const TextReader* reader) {
    return result == -1 && (reader->flags & kTextEndOfData) == 0;
}

bool isEndLine(const uint8_t* line, uint16_t length) { return length == 1 && line[0] == kEndLineByte; }

// The line is the word: the reader's length counts as strlen does. A word of four to eight
// characters is compared as its first and its last four bytes (memcmp here is a call).
template <size_t N>
bool lineIs(const char* line, uint16_t length, const char (&word)[N]) {
    constexpr size_t n = N - 1;
    if (length != n) return false;
    if constexpr (n >= 4 && n <= 8) {
        uint32_t a[2];
        uint32_t b[2];
        std::memcpy(&a[0], line, 4);
        std::memcpy(&a[1], line + n - 4, 4);
        std::memcpy(&b[0], word, 4);
        std::memcpy(&b[1], word + n - 4, 4);
        return a[0] == b[0] && a[1] == b[1];
    } else {
        return std::memcmp(line, word, n) == 0;
    }
}

// A field line's characters as the reader hands them out: where they lie in its buffer, or in
// the record's line buffer. Either can be read in the whole pieces a field is made in.
struct FieldText {
    const char* chars;
    uint16_t length;
};

// The line's characters as a field, as copyToField would copy them (the length is below 128).
// The line is read in whole pieces: it stands where more than any field's width can be read.
template <uint16_t Width>
void putField(uint8_t* field, const FieldText& line) {
    static_assert(fieldReadSpan(Width) <= kFieldLineLimit && fieldReadSpan(Width) <= kReaderSlack);
    copyWordsToField<Width>(field, reinterpret_cast<const uint8_t*>(line.chars), line.length);
}

// A line copied into the field the table gives it; fields of one width share their copy.
template <Line L>
void copyLine(uint8_t* message, const FieldText& line) {
    static_assert(msg::fieldLine(L).store == msg::Store::Copy);
    constexpr msg::Field f = msg::fieldLine(L).field;
    putField<f.width>(message + f.offset, line);
}

// A line stored as the number it reads as: that number.
template <Line L>
int32_t storeNumber(uint8_t* message, const FieldText& line) {
    static_assert(msg::fieldLine(L).store == msg::Store::Number);
    constexpr uint16_t offset = msg::fieldLine(L).field.offset;
    const int32_t number = lineToLong(line.chars, line.length);
    toMbfSingle(message + offset, number);
    return number;
}

// Line L of the record stored where the table puts it; false when it ends the records (a
// text tag that is not "TEXT:").
template <Line L>
bool storeField(uint8_t* message, const FieldText& line, int32_t* messageNumber) {
    constexpr msg::Store store = msg::fieldLine(L).store;
    uint8_t& status = message[msg::kStatus.offset];
    if constexpr (store == msg::Store::Copy) {
        copyLine<L>(message, line);
        if constexpr (L == Line::Date) {
            message[msg::kDate.offset + kDateDash1] = '-';
            message[msg::kDate.offset + kDateDash2] = '-';
        }
    } else if constexpr (store == msg::Store::Number) {
        const int32_t number = storeNumber<L>(message, line);
        if constexpr (L == Line::MessageNumber) {
            *messageNumber = number;
        } else {
            static_assert(L == Line::SecondNumber);
            message[msg::kRMark.offset] = number > 0 ? msg::kRMarkSet : msg::kMarkClear;
        }
    } else if constexpr (L == Line::Status) {
        status = lineIs(line.chars, line.length, "PUBLIC") ? msg::kStatusPublic : msg::kStatusPrivate;
    } else if constexpr (L == Line::Flag) {
        if (status == msg::kStatusPrivate && lineIs(line.chars, line.length, "Y")) status = msg::kStatusPrivateFlagged;
    } else if constexpr (L == Line::Echo) {
        message[msg::kEMark.offset] = lineIs(line.chars, line.length, "Y") ? msg::kEMarkSet : msg::kMarkClear;
    } else {
        static_assert(L == Line::TextTag);
        return lineIs(line.chars, line.length, msg::kTextTag);
    }
    return true;
}

// How the reading of a record's field lines ended, and the message number line 4 gave.
enum class FieldsEnd : uint8_t { Read, NoTextTag, LineMissing };
struct FieldsRead {
    FieldsEnd end = FieldsEnd::Read;
    int16_t result = 0;  // LineMissing: the reader's result for the missing line
    Line missing = Line::Text1;
    int32_t number = 0;
};

// Line L read and stored; false when the records end at it.
template <Line L>
[[gnu::always_inline]] inline bool fieldStep(TextReader* reader, TextTaker* taker, uint8_t* message,
                                             char (&line)[kFieldLineLimit], bool inPlace, FieldsRead* read) {
    FieldText text;
    // The common line needs no copy of its own (nobody watches the lines that are read): it is
    // stored from where it lies. Any other is read the general way into the line buffer.
    const uint8_t* chars = nullptr;
    const int32_t taken = inPlace ? taker->take(kFieldLineLimit, &chars) : -1;
    if (taken >= 0) {
        text.chars = reinterpret_cast<const char*>(chars);
        text.length = static_cast<uint16_t>(taken);
    } else {
        uint16_t length = 0;
        taker->handBack();
        const int16_t result = readFieldLine(reader, line, msg::lineNumber(L), &length);
        taker->pickUp();
        if (result != 0) {
            read->end = FieldsEnd::LineMissing;
            read->result = result;
            read->missing = L;
            return false;
        }
        text.chars = line;
        text.length = length;
    }
    if (!storeField<L>(message, text, &read->number)) {
        read->end = FieldsEnd::NoTextTag;
        return false;
    }
    return true;
}

// The eleven field lines in the table's order, each stored where the table puts it: its
// field's place is known at compile time, so a store costs what a fixed offset costs.
template <size_t... I>
[[gnu::always_inline]] inline void readFields(TextReader* reader, TextTaker* taker, uint8_t* message,
                                              char (&line)[kFieldLineLimit], bool inPlace, FieldsRead* read,
                                              std::index_sequence<I...>) {
    (fieldStep<static_cast<Line>(I)>(reader, taker, message, line, inPlace, read) && ...);
}

// The text lines up to the end line, each followed by 0xE3. A text that outgrows the 254 text
// blocks a message can have is cut after the last whole line that fits, and the rest of the
// record is read and dropped: the operator keeps as much of the message as the base can hold,
// and the next record starts where it should. *ended: the read result that ended the text
// (0 for the end line). Each line is read straight into its place in text; what the reads
// leave behind the text is left as it is.
uint16_t readText(TextReader* reader, TextTaker* taker, uint8_t* text, bool inPlace, int16_t* ended) {
    // A text that fits leaves room behind it for one more line, and for the pieces a line
    // taken in place is copied in.
    static_assert(kMaxTextBytes + kTextLineLimit + kReaderPiece - 2 <= kTextAreaSize + kTextAreaSlack);
    uint16_t length = 0;
    uint32_t leftOut = 0;  // for the conversion log
    for (;;) {
        // The common line is taken in place and copied to its place as it is found, while any
        // such line fits behind the text (nobody watches the lines that are read); any other
        // is read the general way below.
        while (inPlace && length + kTextLineLimit - 1 <= kMaxTextBytes) {
            const uint8_t* chars = nullptr;
            const int32_t taken = taker->take(kTextLineLimit, &chars, text + length);
            if (taken < 0) break;
            if (isEndLine(chars, static_cast<uint16_t>(taken))) {
                taker->handBack();
                msgLogTextEnded(0);
                *ended = 0;
                return length;
            }
            length = static_cast<uint16_t>(length + taken);
            text[length++] = kTextLineEnd;
        }
        uint8_t* line = text + length;
        uint16_t lineLength = 0;
        taker->handBack();
        const int16_t result = textReadLine(reinterpret_cast<char*>(line), kTextLineLimit, reader, &lineLength);
        taker->pickUp();
        if (result != 0 || isEndLine(line, lineLength)) {
            msgLogTextEnded(result);
            *ended = result;
            return length;
        }
        msgLogTextLine(reinterpret_cast<const char*>(line));
        if (length + lineLength + 1 > kMaxTextBytes) {
            leftOut = static_cast<uint32_t>(lineLength + 1);
            break;
        }
        if (lineLength == kTextLineLimit - 1) msgLogLineSplit(lineLength);
        length = static_cast<uint16_t>(length + lineLength);
        text[length++] = kTextLineEnd;
    }
    // The text is full: the record's other lines are read and dropped.
    for (;;) {
        uint8_t spare[kTextLineLimit];
        uint16_t lineLength = 0;
        taker->handBack();
        const int16_t result = textReadLine(reinterpret_cast<char*>(spare), kTextLineLimit, reader, &lineLength);
        taker->pickUp();
        if (result != 0 || isEndLine(spare, lineLength)) {
            msgLogTextCut(length, leftOut);
            msgLogTextEnded(result);
            *ended = result;
            return length;
        }
        msgLogTextLine(reinterpret_cast<const char*>(spare));
        leftOut += static_cast<uint32_t>(lineLength + 1);
    }
}

// The fields that are the same in every message, made once: the date number and the second
// time, which stand side by side.
static_assert(msg::kDateNumber.offset + msg::kDateNumber.width == msg::kTime2.offset);
struct FixedParts {
    uint8_t dateNumberAndTime2[msg::kDateNumber.width + msg::kTime2.width] = {};
};

const FixedParts& fixedParts() {
    static const FixedParts parts = [] {
        FixedParts p;
        // The date text of day 0 read as a number: always zero, kept as the date field's source.
        const CountedString* dayText = dayNumberToText(0);
        char dayDigits[kDayTextLength + 1] = {};
        std::memcpy(dayDigits, dayText + 1, kDayTextLength);
        toMbfSingle(p.dateNumberAndTime2, textToLong(dayDigits));
        std::memcpy(p.dateNumberAndTime2 + msg::kDateNumber.width, secondsToText(0) + 1, msg::kTime2.width);
        return p;
    }();
    return parts;
}

}  // namespace

int16_t readExportRecord(TextReader* reader, MessageBase* base, int32_t* messageNumber, bool* endedInside) {
    bool insideUnused = false;
    if (endedInside == nullptr) endedInside = &insideUnused;
    *endedInside = false;
    uint8_t* message = base->message();
    // Lines are taken in place only while nobody watches them: a watcher gets each as it is read.
    const bool inPlace = !msgLogWatched();
    // Cleared once, so that a field made in whole pieces reads only bytes that were written.
    char line[kFieldLineLimit] = {};
    FieldsRead fields;
    TextTaker taker(reader);
    readFields(reader, &taker, message, line, inPlace, &fields, std::make_index_sequence<msg::kFieldLines.size()>{});
    taker.handBack();
    switch (fields.end) {
    case FieldsEnd::Read: break;
    case FieldsEnd::NoTextTag: msgLogRecordsEnd(reader, RecordsEnd::NoTextTag, 0); return 0;
    case FieldsEnd::LineMissing:
        msgLogRecordsEnd(reader, RecordsEnd::FieldLine, fields.result);
        if (readFailed(fields.result, reader)) return -1;
        // The data ending before a record's first line is the normal end of the records.
        *endedInside = fields.missing != Line::Text1 || fields.result == 1;
        return 0;
    }

    uint8_t* text = base->text();
    int16_t ended = 0;
    const uint16_t textLength = readText(reader, &taker, text, inPlace, &ended);
    if (readFailed(ended, reader)) {
        msgLogRecordsEnd(reader, RecordsEnd::ReadFailed, ended);
        return -1;
    }
    *endedInside = ended != 0;
    if (textLength == 0) {
        // The area cleared to zeros when no text comes.
        std::memset(text, 0, kTextAreaSize);
        msgLogRecordsEnd(reader, RecordsEnd::NoText, 0);
        return 0;
    }
    // Only the message's blocks go out: its last block is filled with spaces behind the text,
    // whatever the reads or an earlier message left there. What lies beyond is never written.
    const auto blocks = static_cast<uint16_t>((textLength + kBlockSize - 1) / kBlockSize);
    std::memset(text + textLength, ' ', static_cast<size_t>(blocks * kBlockSize - textLength));
    message[msg::kBlockCount.offset] = static_cast<uint8_t>(blocks + 1);

    const FixedParts& fixed = fixedParts();
    std::memcpy(message + msg::kDateNumber.offset, fixed.dateNumberAndTime2, sizeof fixed.dateNumberAndTime2);
    std::memset(message + msg::kBlankText.offset, ' ', msg::kBlankText.width);  // copyToField of an empty text
    message[msg::kFixedByte.offset] = msg::kFixedByteValue;
    std::memset(message + msg::kReserved.offset, 0, msg::kReserved.width);

    msgLogRecordRead(reader, textLength);
    *messageNumber = fields.number;
    return 1;
}
