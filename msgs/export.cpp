#include "msgs/export.h"

#include <cstring>

#include "encode/calendar.h"
#include "encode/fields.h"
#include "msgs/msg_log.h"
#include "msgs/number.h"

namespace {

using msg::Line;
constexpr size_t kDayTextLength = 6;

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

bool isEndLine(const char* line, uint16_t length) {
    return length == 1 && static_cast<uint8_t>(line[0]) == kEndLineByte;
}

// The line is the word: the reader's length counts as strlen does.
template <size_t N>
bool lineIs(const char* line, uint16_t length, const char (&word)[N]) {
    return length == N - 1 && std::memcmp(line, word, N - 1) == 0;
}

// The line's characters as a field, as copyToField would copy them (the length is below 128).
// The line buffer is read in whole words: it is wider than any field.
template <uint16_t Width>
void putField(uint8_t* field, const char* line, uint16_t length) {
    static_assert(Width + 7 <= kFieldLineLimit);
    copyWordsToField<Width>(field, reinterpret_cast<const uint8_t*>(line), length);
}

// A line copied into the field the table gives it; fields of one width share their copy.
template <Line L>
void copyLine(uint8_t* message, const char* line, uint16_t length) {
    static_assert(msg::fieldLine(L).store == msg::Store::Copy);
    constexpr msg::Field f = msg::fieldLine(L).field;
    putField<f.width>(message + f.offset, line, length);
}

// A line stored as the number it reads as: that number.
template <Line L>
int32_t storeNumber(uint8_t* message, const char* line) {
    static_assert(msg::fieldLine(L).store == msg::Store::Number);
    constexpr uint16_t offset = msg::fieldLine(L).field.offset;
    const int32_t number = textToLong(line);
    toMbfSingle(message + offset, number);
    return number;
}

void storeField(uint8_t* message, Line index, const char* line, uint16_t length, int32_t* messageNumber) {
    uint8_t& status = message[msg::kStatus.offset];
    switch (index) {
    case Line::Text1: copyLine<Line::Text1>(message, line, length); break;
    case Line::Text2: copyLine<Line::Text2>(message, line, length); break;
    case Line::Text3: copyLine<Line::Text3>(message, line, length); break;
    case Line::MessageNumber: *messageNumber = storeNumber<Line::MessageNumber>(message, line); break;
    case Line::SecondNumber:
        message[msg::kRMark.offset] =
            storeNumber<Line::SecondNumber>(message, line) > 0 ? msg::kRMarkSet : msg::kMarkClear;
        break;
    case Line::Date:
        copyLine<Line::Date>(message, line, length);
        message[msg::kDate.offset + kDateDash1] = '-';
        message[msg::kDate.offset + kDateDash2] = '-';
        break;
    case Line::Time: copyLine<Line::Time>(message, line, length); break;
    case Line::Status: status = lineIs(line, length, "PUBLIC") ? msg::kStatusPublic : msg::kStatusPrivate; break;
    case Line::Flag:
        if (status == msg::kStatusPrivate && lineIs(line, length, "Y")) status = msg::kStatusPrivateFlagged;
        break;
    case Line::Echo: message[msg::kEMark.offset] = lineIs(line, length, "Y") ? msg::kEMarkSet : msg::kMarkClear; break;
    case Line::TextTag: break;
    }
}

// The text lines up to the end line, each followed by 0xE3. A text that outgrows the 254 text
// blocks a message can have is cut after the last whole line that fits, and the rest of the
// record is read and dropped: the operator keeps as much of the message as the base can hold,
// and the next record starts where it should. *ended: the read result that ended the text
// (0 for the end line).
// Each line is read straight into its place in text; *touched receives the end of what the
// reads may have written there, the text's own bytes and whatever stood behind them.
uint16_t readText(TextReader* reader, uint8_t* text, uint16_t* touched, int16_t* ended) {
    uint16_t length = 0;
    bool full = false;
    uint32_t leftOut = 0;  // for the conversion log
    *touched = 0;
    for (;;) {
        char spare[kTextLineLimit];
        // A text that fits leaves room for one more line of kTextLineLimit bytes behind it.
        static_assert(kMaxTextBytes + kTextLineLimit <= kTextAreaSize);
        char* line = full ? spare : reinterpret_cast<char*>(text + length);
        if (!full) *touched = static_cast<uint16_t>(length + kTextLineLimit);
        uint16_t lineLength = 0;
        const int16_t result = textReadLine(line, kTextLineLimit, reader, &lineLength);
        if (result != 0 || isEndLine(line, lineLength)) {
            if (full) msgLogTextCut(length, leftOut);
            msgLogTextEnded(result);
            *ended = result;
            return length;
        }
        msgLogTextLine(line);
        if (full) {
            leftOut += static_cast<uint32_t>(lineLength + 1);
            continue;
        }
        if (length + lineLength + 1 > kMaxTextBytes) {
            full = true;
            leftOut += static_cast<uint32_t>(lineLength + 1);
            continue;
        }
        if (lineLength == kTextLineLimit - 1) msgLogLineSplit(lineLength);
        length = static_cast<uint16_t>(length + lineLength);
        text[length++] = kTextLineEnd;
    }
}

// The fields that are the same in every message, made once.
struct FixedParts {
    int32_t dateNumber = 0;
    uint8_t time2[msg::kTime2.width] = {};
};

const FixedParts& fixedParts() {
    static const FixedParts parts = [] {
        FixedParts p;
        // The date text of day 0 read as a number: always zero, kept as the date field's source.
        const CountedString* dayText = dayNumberToText(0);
        char dayDigits[kDayTextLength + 1] = {};
        std::memcpy(dayDigits, dayText + 1, kDayTextLength);
        p.dateNumber = textToLong(dayDigits);
        std::memcpy(p.time2, secondsToText(0) + 1, msg::kTime2.width);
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
    int32_t number = 0;
    // Cleared once, so that a field made in whole words reads only bytes that were written.
    char line[kFieldLineLimit] = {};
    // The lines in the table's order, each stored where the table puts it: its field's place
    // is known at compile time, so a store costs what a fixed offset costs.
    for (int i = 0; i < static_cast<int>(msg::kFieldLines.size()); ++i) {
        const auto index = static_cast<Line>(i);
        uint16_t length = 0;
        const int16_t result = readFieldLine(reader, line, msg::lineNumber(index), &length);
        if (result != 0) {
            msgLogRecordsEnd(reader, RecordsEnd::FieldLine, result);
            if (readFailed(result, reader)) return -1;
            // The data ending before a record's first line is the normal end of the records.
            *endedInside = index != Line::Text1 || result == 1;
            return 0;
        }
        if (index == Line::TextTag) {
            if (!lineIs(line, length, msg::kTextTag)) {
                msgLogRecordsEnd(reader, RecordsEnd::NoTextTag, 0);
                return 0;
            }
        } else {
            storeField(message, index, line, length, &number);
        }
    }

    // The area ends up cleared to zeros when no text comes, else as the text followed by
    // spaces. Only the text's own bytes are written while reading, so the spaces behind the
    // previous message's text are still in place and only the gap before them is filled.
    uint8_t* text = base->text();
    uint16_t touched = 0;
    int16_t ended = 0;
    const uint16_t textLength = readText(reader, text, &touched, &ended);
    if (readFailed(ended, reader)) {
        // Behind what the reads wrote, the area is still all spaces.
        if (touched > base->spacesFrom) base->spacesFrom = touched;
        msgLogRecordsEnd(reader, RecordsEnd::ReadFailed, ended);
        return -1;
    }
    *endedInside = ended != 0;
    if (textLength == 0) {
        std::memset(text, 0, kTextAreaSize);
        base->spacesFrom = kTextAreaSize;
        msgLogRecordsEnd(reader, RecordsEnd::NoText, 0);
        return 0;
    }
    const uint16_t dirty = base->spacesFrom > touched ? base->spacesFrom : touched;
    if (dirty > textLength) std::memset(text + textLength, ' ', dirty - textLength);
    base->spacesFrom = textLength;
    message[msg::kBlockCount.offset] = static_cast<uint8_t>((textLength + kBlockSize - 1) / kBlockSize + 1);

    const FixedParts& fixed = fixedParts();
    toMbfSingle(message + msg::kDateNumber.offset, fixed.dateNumber);
    std::memcpy(message + msg::kTime2.offset, fixed.time2, msg::kTime2.width);
    std::memset(message + msg::kBlankText.offset, ' ', msg::kBlankText.width);  // copyToField of an empty text
    message[msg::kFixedByte.offset] = msg::kFixedByteValue;
    std::memset(message + msg::kReserved.offset, 0, msg::kReserved.width);

    msgLogRecordRead(reader, textLength);
    *messageNumber = number;
    return 1;
}
