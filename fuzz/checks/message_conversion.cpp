// The /MSGS conversion over an export file of any bytes, left by a faked export tool.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "encode/fields.h"
#include "fileio/file.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"
#include "msgs/convert.h"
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
    const std::string verified = verifyAccepts("wcexport", kExport, kTarget);
    v.require(verified.empty(), verified);
    return v.text();
}

}  // namespace fuzzcheck
