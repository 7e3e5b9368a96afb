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
int16_t readFieldLine(TextReader* reader, char (&line)[kFieldLineLimit], int lineNumber) {
    markCut(line, kFieldLineLimit);
    int16_t result = textReadLine(line, kFieldLineLimit, reader);
    bool cut = result == 0 && wasCut(line, kFieldLineLimit);
    constexpr uint32_t kKept = kFieldLineLimit - 1;
    uint32_t length = kKept;
    while (cut) {
        char rest[kFieldLineLimit];
        markCut(rest, kFieldLineLimit);
        result = textReadLine(rest, kFieldLineLimit, reader);
        if (result >= 0) length += static_cast<uint32_t>(std::strlen(rest));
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

bool isEndLine(const char* line) {
    return static_cast<uint8_t>(line[0]) == kEndLineByte && line[1] == 0;
}

void toCounted(CountedString (&counted)[kFieldLineLimit + 1], const char* line) {
    const size_t length = std::strlen(line);
    counted[0] = static_cast<uint8_t>(length);
    std::memcpy(counted + 1, line, length);
}

// A line copied into the field the table gives it.
template <Line L>
void copyLine(uint8_t* message, const CountedString* counted) {
    static_assert(msg::fieldLine(L).store == msg::Store::Copy);
    constexpr uint16_t offset = msg::fieldLine(L).field.offset;
    constexpr auto width = static_cast<int16_t>(msg::fieldLine(L).field.width);
    copyToField(message + offset, counted, width);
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

void storeField(uint8_t* message, Line index, const char* line, int32_t* messageNumber) {
    CountedString counted[kFieldLineLimit + 1];
    toCounted(counted, line);
    uint8_t& status = message[msg::kStatus.offset];
    switch (index) {
    case Line::Text1: copyLine<Line::Text1>(message, counted); break;
    case Line::Text2: copyLine<Line::Text2>(message, counted); break;
    case Line::Text3: copyLine<Line::Text3>(message, counted); break;
    case Line::MessageNumber: *messageNumber = storeNumber<Line::MessageNumber>(message, line); break;
    case Line::SecondNumber:
        message[msg::kRMark.offset] =
            storeNumber<Line::SecondNumber>(message, line) > 0 ? msg::kRMarkSet : msg::kMarkClear;
        break;
    case Line::Date:
        copyLine<Line::Date>(message, counted);
        message[msg::kDate.offset + kDateDash1] = '-';
        message[msg::kDate.offset + kDateDash2] = '-';
        break;
    case Line::Time: copyLine<Line::Time>(message, counted); break;
    case Line::Status: status = std::strcmp(line, "PUBLIC") == 0 ? msg::kStatusPublic : msg::kStatusPrivate; break;
    case Line::Flag:
        if (status == msg::kStatusPrivate && std::strcmp(line, "Y") == 0) status = msg::kStatusPrivateFlagged;
        break;
    case Line::Echo:
        message[msg::kEMark.offset] = std::strcmp(line, "Y") == 0 ? msg::kEMarkSet : msg::kMarkClear;
        break;
    case Line::TextTag: break;
    }
}

// The text lines up to the end line, each followed by 0xE3. A text that outgrows the 254 text
// blocks a message can have is cut after the last whole line that fits, and the rest of the
// record is read and dropped: the operator keeps as much of the message as the base can hold,
// and the next record starts where it should. *ended: the read result that ended the text
// (0 for the end line).
uint16_t readText(TextReader* reader, uint8_t* text, int16_t* ended) {
    uint16_t length = 0;
    bool full = false;
    uint32_t leftOut = 0;  // for the conversion log
    for (;;) {
        char line[kTextLineLimit];
        const int16_t result = textReadLine(line, kTextLineLimit, reader);
        if (result != 0 || isEndLine(line)) {
            if (full) msgLogTextCut(length, leftOut);
            msgLogTextEnded(result);
            *ended = result;
            return length;
        }
        msgLogTextLine(line);
        const size_t lineLength = std::strlen(line);
        if (full) {
            leftOut += static_cast<uint32_t>(lineLength + 1);
            continue;
        }
        if (length + lineLength + 1 > kMaxTextBytes) {
            full = true;
            leftOut += static_cast<uint32_t>(lineLength + 1);
            continue;
        }
        if (lineLength == kTextLineLimit - 1) msgLogLineSplit(static_cast<uint32_t>(lineLength));
        std::memcpy(text + length, line, lineLength);
        length = static_cast<uint16_t>(length + lineLength);
        text[length++] = kTextLineEnd;
    }
}

}  // namespace

int16_t readExportRecord(TextReader* reader, MessageBase* base, int32_t* messageNumber, bool* endedInside) {
    bool insideUnused = false;
    if (endedInside == nullptr) endedInside = &insideUnused;
    *endedInside = false;
    uint8_t* message = base->message();
    int32_t number = 0;
    // The lines in the table's order, each stored where the table puts it: its field's place
    // is known at compile time, so a store costs what a fixed offset costs.
    for (int i = 0; i < static_cast<int>(msg::kFieldLines.size()); ++i) {
        const auto index = static_cast<Line>(i);
        char line[kFieldLineLimit];
        const int16_t result = readFieldLine(reader, line, msg::lineNumber(index));
        if (result != 0) {
            msgLogRecordsEnd(reader, RecordsEnd::FieldLine, result);
            if (readFailed(result, reader)) return -1;
            // The data ending before a record's first line is the normal end of the records.
            *endedInside = index != Line::Text1 || result == 1;
            return 0;
        }
        if (index == Line::TextTag) {
            if (std::strcmp(line, msg::kTextTag) != 0) {
                msgLogRecordsEnd(reader, RecordsEnd::NoTextTag, 0);
                return 0;
            }
        } else {
            storeField(message, index, line, &number);
        }
    }

    // The area ends up cleared to zeros when no text comes, else as the text followed by
    // spaces. Only the text's own bytes are written while reading, so the spaces behind the
    // previous message's text are still in place and only the gap before them is filled.
    uint8_t* text = base->text();
    int16_t ended = 0;
    const uint16_t textLength = readText(reader, text, &ended);
    if (readFailed(ended, reader)) {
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
    if (base->spacesFrom > textLength) std::memset(text + textLength, ' ', base->spacesFrom - textLength);
    base->spacesFrom = textLength;
    message[msg::kBlockCount.offset] = static_cast<uint8_t>((textLength + kBlockSize - 1) / kBlockSize + 1);

    // The date text of day 0 read as a number: always zero, kept as the date field's source.
    const CountedString* dayText = dayNumberToText(0);
    char dayDigits[kDayTextLength + 1] = {};
    std::memcpy(dayDigits, dayText + 1, kDayTextLength);
    toMbfSingle(message + msg::kDateNumber.offset, textToLong(dayDigits));
    std::memcpy(message + msg::kTime2.offset, secondsToText(0) + 1, msg::kTime2.width);
    const CountedString empty[1] = {0};
    copyToField(message + msg::kBlankText.offset, empty, static_cast<int16_t>(msg::kBlankText.width));
    message[msg::kFixedByte.offset] = msg::kFixedByteValue;
    std::memset(message + msg::kReserved.offset, 0, msg::kReserved.width);

    msgLogRecordRead(reader, textLength);
    *messageNumber = number;
    return 1;
}
