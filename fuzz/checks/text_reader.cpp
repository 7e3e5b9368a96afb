// The text reader over a file of any bytes, read to its end with one line limit.
#include <cstring>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/textreader.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"

namespace fuzzcheck {

namespace {

constexpr const char* kName = "text.txt";
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;

// What the lines of data hold, line feeds left out: the data before the first Ctrl-Z without
// each carriage return and the byte after it. A carriage return at the end of a buffer fill
// takes the next byte only when that is a line feed, as the next fill starts with it.
std::string expectedWithoutLineFeeds(const std::vector<uint8_t>& data, size_t fillSize) {
    std::string out;
    size_t end = 0;
    while (end < data.size() && data[end] != kCtrlZ) ++end;
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == kCR) {
            const bool fillEnds = (i + 1) % fillSize == 0;
            if (!fillEnds) ++i;
            continue;
        }
        if (data[i] != kLF) out += static_cast<char>(data[i]);
    }
    return out;
}

// The largest buffer the reader may have; larger requests fail as when memory is short.
uint16_t bufferLimit = kReaderBufferSize;
bool refuseAboveLimit(uint16_t size) { return size > bufferLimit; }

struct GateReset {
    ~GateReset() { textSetAllocationGate(nullptr); }
};

}  // namespace

std::string checkTextReader(const uint8_t* data, size_t size) {
    if (size < 2) return {};
    Scenario run;
    const auto limit = static_cast<int16_t>(2 + data[0] % 254);
    // Buffers of 2048 bytes down to 64, as the reader gets them when memory is short.
    bufferLimit = static_cast<uint16_t>(kReaderBufferSize >> (data[1] % 6));
    textSetAllocationGate(refuseAboveLimit);
    const GateReset gateReset;
    // Zero bytes would hide the length of a line; they are covered by the message check.
    std::vector<uint8_t> file(data + 2, data + size);
    for (uint8_t& c : file)
        if (c == 0) c = 1;
    run.files.addFile(kName, file);

    Verdict v;
    TextReader reader;
    if (!v.require(textOpen(kName, plat::kModeReadDenyNone, &reader) == 0, "the file did not open")) return v.text();
    v.require(reader.bufferSize == bufferLimit, "the reader did not take the largest buffer it could have");
    std::string got;
    const size_t maxCalls = 2 * file.size() + 4;
    size_t calls = 0;
    int16_t result = 0;
    std::vector<char> line(static_cast<size_t>(limit) + 1);
    while (!v.failed()) {
        if (!v.require(++calls <= maxCalls, "the reader does not come to an end")) break;
        line.assign(line.size(), '\x7F');
        uint16_t handedLength = 0xFFFF;
        result = textReadLine(line.data(), limit, &reader, &handedLength);
        if (result == -1) break;
        v.require(result == 0 || result == 1, "result " + std::to_string(result));
        const size_t length = strnlen(line.data(), static_cast<size_t>(limit));
        v.require(handedLength == length, "the length handed back is not the line's");
        v.require(length < static_cast<size_t>(limit), "a line without its zero byte within the limit");
        v.require(line[static_cast<size_t>(limit)] == '\x7F', "written past the limit");
        v.require(std::memchr(line.data(), kCR, length) == nullptr, "a carriage return in a line");
        for (size_t i = 0; i < length; ++i)
            if (line[i] != static_cast<char>(kLF)) got += line[i];
    }
    v.require(textReadLine(line.data(), limit, &reader) == -1, "a read after the end found more");
    textClose(&reader);
    v.require(run.files.openHandleCount() == 0, "the reader left its file open");
    v.require(got == expectedWithoutLineFeeds(file, bufferLimit), "the lines do not hold the data");
    return v.text();
}

}  // namespace fuzzcheck
