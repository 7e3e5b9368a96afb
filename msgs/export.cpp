#include "msgs/export.h"

#include <cstring>

#include "encode/calendar.h"
#include "encode/fields.h"
#include "msgs/number.h"

namespace {

constexpr int kFieldLines = 11;
constexpr size_t kDateDash1 = 2;
constexpr size_t kDateDash2 = 5;
constexpr int16_t kTime2Width = 5;

// Sets a mark at index limit - 1 of line: the reader leaves it alone unless it cut the line
// there, when its zero byte lands on it.
void markCut(char* line, int16_t limit) { line[limit - 1] = 1; }
bool wasCut(const char* line, int16_t limit) { return line[limit - 1] == 0; }

// One field line. A line longer than the field limit keeps its first 126 characters; the rest,
// up to its line end, is read and dropped so that the record's later lines stay in place.
int16_t readFieldLine(TextReader* reader, char (&line)[kFieldLineLimit]) {
    markCut(line, kFieldLineLimit);
    int16_t result = textReadLine(line, kFieldLineLimit, reader);
    bool cut = result == 0 && wasCut(line, kFieldLineLimit);
    while (cut) {
        char rest[kFieldLineLimit];
        markCut(rest, kFieldLineLimit);
        result = textReadLine(rest, kFieldLineLimit, reader);
        cut = result == 0 && wasCut(rest, kFieldLineLimit);
    }
    return result;
}

bool isEndLine(const char* line) {
    return static_cast<uint8_t>(line[0]) == kEndLineByte && line[1] == 0;
}

void toCounted(CountedString (&counted)[kFieldLineLimit + 1], const char* line) {
    const size_t length = std::strlen(line);
    counted[0] = static_cast<uint8_t>(length);
    std::memcpy(counted + 1, line, length);
}

void storeField(uint8_t* message, int index, const char* line, int32_t* messageNumber) {
    CountedString counted[kFieldLineLimit + 1];
    toCounted(counted, line);
    switch (index) {
    case 0: copyToField(message + kMsgLineText1, counted, kLineTextWidth); break;
    case 1: copyToField(message + kMsgLineText2, counted, kLineTextWidth); break;
    case 2: copyToField(message + kMsgLineText3, counted, kLineTextWidth); break;
    case 3:
        *messageNumber = textToLong(line);
        toMbfSingle(message + kMsgMessageNumber, *messageNumber);
        break;
    case 4: {
        const int32_t second = textToLong(line);
        toMbfSingle(message + kMsgSecondNumber, second);
        message[kMsgRMark] = second > 0 ? kRMarkSet : kMarkClear;
        break;
    }
    case 5:
        copyToField(message + kMsgDate, counted, kDateWidth);
        message[kMsgDate + kDateDash1] = '-';
        message[kMsgDate + kDateDash2] = '-';
        break;
    case 6: copyToField(message + kMsgTime, counted, kTimeWidth); break;
    case 7: message[kMsgStatus] = std::strcmp(line, "PUBLIC") == 0 ? kStatusPublic : kStatusPrivate; break;
    case 8:
        if (message[kMsgStatus] == kStatusPrivate && std::strcmp(line, "Y") == 0) {
            message[kMsgStatus] = kStatusPrivateFlagged;
        }
        break;
    case 9: message[kMsgEMark] = std::strcmp(line, "Y") == 0 ? kEMarkSet : kMarkClear; break;
    default: break;
    }
}

// The text lines up to the end line, each followed by 0xE3. A text that outgrows the 254 text
// blocks a message can have is cut after the last whole line that fits, and the rest of the
// record is read and dropped: the operator keeps as much of the message as the base can hold,
// and the next record starts where it should.
uint16_t readText(TextReader* reader, uint8_t* text) {
    uint16_t length = 0;
    bool full = false;
    for (;;) {
        char line[kTextLineLimit];
        if (textReadLine(line, kTextLineLimit, reader) != 0 || isEndLine(line)) return length;
        if (full) continue;
        const size_t lineLength = std::strlen(line);
        if (length + lineLength + 1 > kMaxTextBytes) {
            full = true;
            continue;
        }
        std::memcpy(text + length, line, lineLength);
        length = static_cast<uint16_t>(length + lineLength);
        text[length++] = kTextLineEnd;
    }
}

}  // namespace

int16_t readExportRecord(TextReader* reader, MessageBase* base, int32_t* messageNumber) {
    uint8_t* message = base->message();
    int32_t number = 0;
    for (int index = 0; index < kFieldLines; ++index) {
        char line[kFieldLineLimit];
        if (readFieldLine(reader, line) != 0) return 0;
        if (index == kFieldLines - 1) {
            if (std::strcmp(line, "TEXT:") != 0) return 0;
        } else {
            storeField(message, index, line, &number);
        }
    }

    uint8_t* text = base->text();
    std::memset(text, 0, kTextAreaSize);
    const uint16_t textLength = readText(reader, text);
    if (textLength == 0) return 0;
    std::memset(text + textLength, ' ', kTextAreaSize - textLength);
    message[kMsgBlockCount] = static_cast<uint8_t>((textLength + kBlockSize - 1) / kBlockSize + 1);

    const CountedString* dayText = dayNumberToText(0);
    char dayDigits[8] = {};
    std::memcpy(dayDigits, dayText + 1, dayText[0] < sizeof dayDigits ? dayText[0] : sizeof dayDigits - 1);
    toMbfSingle(message + kMsgDateNumber, textToLong(dayDigits));
    std::memcpy(message + kMsgTime2, secondsToText(0) + 1, kTime2Width);
    const CountedString empty[1] = {0};
    copyToField(message + kMsgBlankText, empty, kBlankTextWidth);
    message[kMsgFixedByte] = kFixedByteValue;
    std::memset(message + kMsgReserved, 0, kReservedWidth);

    *messageNumber = number;
    return 1;
}
