// The /MSGS conversion over an export file of any bytes, left by a faked export tool.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "fileio/file.h"
#include "fileio/textreader.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/reference_reader.h"
#include "fuzz/checks/scenario.h"
#include "msgs/base.h"
#include "msgs/convert.h"
#include "msgs/export.h"
#include "msgs/msg_log.h"
#include "run/switch_run.h"

namespace fuzzcheck {

namespace {

constexpr const char* kHome = "WC";
constexpr const char* kTarget = "CVNMSGS";
constexpr const char* kExport = "utimsgs.txt";
constexpr size_t kBlock = 128;
constexpr int32_t kNoLowest = 99999999;
constexpr uint8_t kLineEnd = 0xE3;

const std::vector<uint8_t>* exportBytes = nullptr;
fake::FakeFileServices* exportFiles = nullptr;

// The export tool: leaves the export file in the current directory.
void fakeExportTool(const char*) { exportFiles->addFile(kExport, *exportBytes); }

// An MBF single holding a whole number, back to that number.
int64_t fromMbfSingle(const uint8_t* p) {
    if (p[3] == 0) return 0;
    const int top = p[3] - 129;
    // Not a whole number of 32 bits: a value no count or message number can have.
    if (top < 0 || top > 31) return INT64_MIN;
    const uint64_t mantissa = (uint64_t{1} << 23) | (uint64_t{p[2] & 0x7Fu} << 16) | (uint64_t{p[1]} << 8) | p[0];
    const uint64_t magnitude = top >= 23 ? mantissa << (top - 23) : mantissa >> (23 - top);
    return (p[2] & 0x80) ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Lines that read as "TEXT:": those characters, then the line end or a zero byte (which ends
// the line's text as the reader hands it out).
size_t textLines(const std::string& data) {
    size_t n = 0;
    for (size_t at = data.find("TEXT:"); at != std::string::npos; at = data.find("TEXT:", at + 1)) {
        const size_t next = at + 5;
        if (next < data.size() && (data[next] == '\r' || data[next] == '\0')) ++n;
    }
    return n;
}

// One message's header and text blocks.
void checkMessage(Verdict& v, const uint8_t* m, size_t blocks, const std::string& which) {
    const uint8_t status = m[0];
    v.require(status == ' ' || status == '*' || status == '+', which + "bad status");
    v.require(m[10 + 2] == '-' && m[10 + 5] == '-', which + "date without its dashes");
    for (size_t offset : {size_t{10}, size_t{18}, size_t{23}, size_t{58}, size_t{83}, size_t{108}}) {
        const size_t width = offset == 10 ? 8 : offset == 18 ? 5 : offset == 108 ? 12 : 25;
        v.require(!hasLowerCase(m + offset, width), which + "lower case in a text field");
    }
    v.require(std::memcmp(m + 48, "\0\0\0\0", 4) == 0, which + "date number not zero");
    v.require(std::memcmp(m + 52, "00:00", 5) == 0, which + "second time not 00:00");
    v.require(std::memcmp(m + 108, "            ", 12) == 0, which + "blank text not blank");
    v.require(m[120] == 0xE1, which + "fixed byte");
    v.require(m[57] == (fromMbfSingle(m + 5) > 0 ? 'R' : ' '), which + "R mark does not follow the second number");
    v.require(m[121] == 'E' || m[121] == ' ', which + "bad E mark");
    v.require(std::memcmp(m + 122, "\0\0\0\0\0\0", 6) == 0, which + "reserved bytes not zero");

    // Text: lines of at most 127 bytes, each ended by 0xE3, then spaces to the end of the
    // last block, which the text reaches into.
    const uint8_t* text = m + kBlock;
    const size_t area = (blocks - 1) * kBlock;
    size_t end = area;
    while (end > 0 && text[end - 1] == ' ') --end;
    v.require(end > 0 && text[end - 1] == kLineEnd, which + "text does not end with a line end");
    v.require(end > area - kBlock, which + "a whole block of padding");
    size_t line = 0;
    for (size_t i = 0; i < end; ++i) {
        v.require(text[i] != 0, which + "a zero byte in the text");
        if (text[i] == kLineEnd) {
            line = 0;
        } else {
            v.require(++line <= 127, which + "a text line longer than 127 bytes");
        }
    }
}

// A line's characters as a C string: up to its first zero byte.
std::string textOf(const std::vector<uint8_t>& chars) {
    const auto zero = std::find(chars.begin(), chars.end(), uint8_t{0});
    return std::string(chars.begin(), zero);
}

// A field line as the conversion reads it: its first 126 characters kept, the rest of a
// longer one read and dropped. The reader's result for the last piece.
int16_t fieldLine(ReferenceReader& reader, std::string* kept) {
    std::vector<uint8_t> chars;
    int16_t result = reader.readLine(126, &chars);
    *kept = textOf(chars);
    for (bool cut = result == 0 && chars.size() == 126; cut; cut = result == 0 && chars.size() == 126)
        result = reader.readLine(126, &chars);
    return result;
}

void putText(uint8_t* field, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        field[i] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
}

// As atol reads it, the value modulo 2^32.
int32_t numberOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + uint32_t(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The base the conversion of the export should write, made from its lines as the reference
// reader hands them out, field by field.
std::vector<uint8_t> referenceBase(const std::vector<uint8_t>& exported) {
    ReferenceReader reader(exported, kReaderBufferSize);
    std::vector<uint8_t> base(kBlock, ' ');
    int32_t highest = 0;
    int32_t lowest = kNoLowest;
    int32_t count = 0;
    for (;;) {
        std::string f[11];
        for (std::string& line : f)
            if (fieldLine(reader, &line) != 0) goto end;
        if (f[10] != "TEXT:") break;
        std::string text;
        for (bool full = false;;) {
            std::vector<uint8_t> chars;
            if (reader.readLine(127, &chars) != 0) break;
            const std::string line = textOf(chars);
            if (line == "\xFF") break;
            full = full || text.size() + line.size() + 1 > 254 * kBlock;
            if (!full) text += line + "\xE3";
        }
        if (text.empty()) break;
        const size_t blocks = (text.size() + kBlock - 1) / kBlock;
        std::vector<uint8_t> m((blocks + 1) * kBlock, ' ');
        const int32_t number = numberOf(f[3]);
        const int32_t second = numberOf(f[4]);
        m[0] = f[7] == "PUBLIC" ? ' ' : (f[8] == "Y" ? '+' : '*');
        toMbfSingle(&m[1], number);
        toMbfSingle(&m[5], second);
        m[9] = static_cast<uint8_t>(blocks + 1);
        putText(&m[10], f[5], 8);
        m[12] = '-';
        m[15] = '-';
        putText(&m[18], f[6], 5);
        putText(&m[23], f[0], 25);
        std::fill(&m[48], &m[52], 0);
        std::memcpy(&m[52], "00:00", 5);
        m[57] = second > 0 ? 'R' : ' ';
        putText(&m[58], f[1], 25);
        putText(&m[83], f[2], 25);
        m[120] = 0xE1;
        m[121] = f[9] == "Y" ? 'E' : ' ';
        std::fill(&m[122], &m[128], 0);
        std::copy(text.begin(), text.end(), m.begin() + kBlock);
        base.insert(base.end(), m.begin(), m.end());
        highest = std::max(highest, number);
        lowest = std::min(lowest, number);
        ++count;
    }
end:
    toMbfSingle(&base[0], highest);
    toMbfSingle(&base[4], lowest);
    toMbfSingle(&base[8], count);
    toMbfSingle(&base[12], 0);
    return base;
}

// "" when the two are the same, else where they first differ.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    const size_t n = std::min(got.size(), want.size());
    const size_t at = static_cast<size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<long>(n), want.begin()).first - got.begin());
    if (at == n && got.size() == want.size()) return "";
    return "byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (the reference's " +
           std::to_string(want.size()) + ")";
}

// Someone watching the reading, as the inspector does: every line is then read the general way.
struct QuietWatcher : ExportWatcher {
    void fieldLine(int, const char*) override {}
    void textLine(const char*) override {}
    void fieldCut(int, uint32_t, uint32_t) override {}
    void lineSplit(uint32_t) override {}
    void textCut(uint16_t, uint32_t) override {}
    void textEnded(int16_t) override {}
    void recordsEnd(const TextReader*, RecordsEnd, int16_t) override {}
};

// The messages the export's records make when the reading is watched, one after another as the
// base would hold them (the header block left out).
std::vector<uint8_t> watchedMessages() {
    std::vector<uint8_t> out;
    TextReader reader;
    if (textOpen(kExport, plat::kModeReadDenyNone, &reader) != 0) return out;
    auto base = std::make_unique<MessageBase>();
    QuietWatcher watcher;
    msgLogWatch(&watcher);
    int32_t number = 0;
    while (readExportRecord(&reader, base.get(), &number) == 1)
        out.insert(out.end(), base->message(), base->message() + base->message()[9] * kBlock);
    msgLogWatch(nullptr);
    textClose(&reader);
    return out;
}

}  // namespace

std::string checkMessageConversion(const uint8_t* data, size_t size) {
    Scenario run;
    const std::vector<uint8_t> exported(data, data + size);
    exportBytes = &exported;
    exportFiles = &run.files;
    run.files.addDir(kHome);
    run.fakeConsole->process.onRun = fakeExportTool;

    run.logOn();
    const std::string parameters = (std::string(kHome) + ";7;" + kTarget);
    switchBegin(kMsgsSwitch, parameters.c_str());  // as the front end brackets every switch
    convertMessages(parameters.c_str());
    switchEnd();

    Verdict v;
    v.require(run.logProblem().empty(), run.logProblem());
    const std::string& out = run.console();
    v.require(run.fakeConsole->process.commands == std::vector<std::string>{"UTIEXPRT 7 0 utimsgs.txt"},
              "the tool was not run once with its command line");
    v.require(!run.files.exists(kExport), "the export file was left behind");
    v.require(run.files.removed() == std::vector<std::string>{kExport},
              "something else than the export file was removed");
    v.require(run.files.created() == std::vector<std::string>{kTarget}, "something else than the base was created");
    v.require(run.files.openHandleCount() == 0, "a file handle was left open");
    v.require(handleNameTable().openCount() == 0, "a handle name was left in the table");
    v.require(out.find("\nFinished!\n\n") != std::string::npos, "the run did not finish: " + out);

    const std::vector<uint8_t> base = run.files.bytes(kTarget);
    const std::vector<uint8_t> reference = referenceBase(exported);
    const std::string differs = firstDifference(base, reference);
    v.require(differs.empty(), "the base differs from the reference's at " + differs);
    v.require(base.size() >= kBlock && base.size() % kBlock == 0, "the base is not whole blocks");
    if (v.failed()) return v.text();

    size_t at = kBlock;
    size_t messages = 0;
    int64_t highest = 0;
    uint8_t noLowest[4];
    toMbfSingle(noLowest, kNoLowest);  // the start value as the header can hold it
    int64_t lowest = fromMbfSingle(noLowest);
    while (at < base.size() && !v.failed()) {
        const size_t blocks = base[at + 9];
        const std::string which = "message " + std::to_string(messages + 1) + ": ";
        if (!v.require(blocks >= 2 && blocks <= 255, which + "block count " + std::to_string(blocks))) break;
        if (!v.require(at + blocks * kBlock <= base.size(), which + "runs past the end of the base")) break;
        checkMessage(v, base.data() + at, blocks, which);
        const int64_t number = fromMbfSingle(base.data() + at + 1);
        v.require(number != INT64_MIN, which + "message number is not a whole number");
        highest = std::max(highest, number);
        lowest = std::min(lowest, number);
        at += blocks * kBlock;
        ++messages;
    }
    if (v.failed()) return v.text();
    v.require(at == base.size(), "the length is not 128 x (1 + the sum of the block counts)");

    // Line 11 of every record is a whole line "TEXT:" of the data before its first Ctrl-Z.
    std::string before(exported.begin(), exported.end());
    before = before.substr(0, before.find('\x1A'));
    v.require(messages <= textLines(before), "more messages than TEXT: lines");

    v.require(fromMbfSingle(base.data() + 8) == static_cast<int64_t>(messages), "message count in the header");
    v.require(fromMbfSingle(base.data()) == highest, "highest message number in the header");
    v.require(fromMbfSingle(base.data() + 4) == lowest, "lowest message number in the header");
    v.require(std::memcmp(base.data() + 12, "\0\0\0\0", 4) == 0, "reserved number not zero");
    v.require(std::all_of(base.begin() + 16, base.begin() + 128, [](uint8_t c) { return c == ' '; }),
              "header fill not spaces");
    const std::string found = checkFindsNoError("cvnmsgs", kTarget);
    v.require(found.empty(), found);
    // The conversion removed the export file; the same bytes again are its source.
    run.files.addFile(kExport, exported);
    const std::string watchedDiffers =
        firstDifference(watchedMessages(), std::vector<uint8_t>(reference.begin() + kBlock, reference.end()));
    v.require(watchedDiffers.empty(), "a watched reading makes other messages: " + watchedDiffers);
    const std::string verified = verifyAccepts("wcexport", kExport, kTarget);
    v.require(verified.empty(), verified);
    return v.text();
}

}  // namespace fuzzcheck
