// The text reader over a file of any bytes, read to its end with one line limit, against a
// plain reference that reads the same fills a byte at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/textreader.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/reference_reader.h"
#include "fuzz/checks/scenario.h"

namespace fuzzcheck {

namespace {

constexpr const char* kName = "text.txt";
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kUnwritten = 0x7F;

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

// data[1] / 6 picks what else happens: bit 0 keeps zero bytes, bit 1 makes one fill a short
// read, bit 2 changes the file part-way through the reading; the rest of the bits and the
// data's size say where.
std::string checkTextReader(const uint8_t* data, size_t size) {
    if (size < 2) return {};
    Scenario run;
    const auto limit = static_cast<int16_t>(2 + data[0] % 254);
    const auto room = static_cast<size_t>(limit - 1);
    // Buffers of 2048 bytes down to 64, as the reader gets them when memory is short.
    bufferLimit = static_cast<uint16_t>(kReaderBufferSize >> (data[1] % 6));
    const int variant = data[1] / 6;
    const bool keepZeros = (variant & 1) != 0;
    const bool shortRead = (variant & 2) != 0;
    const bool changes = (variant & 4) != 0;
    textSetAllocationGate(refuseAboveLimit);
    const GateReset gateReset;
    std::vector<uint8_t> file(data + 2, data + size);
    if (!keepZeros)
        for (uint8_t& c : file)
            if (c == 0) c = 1;
    run.files.addFile(kName, file);
    std::vector<uint8_t> current = file;  // as the file stands
    const int shortFill = shortRead ? variant >> 3 : -1;
    const size_t shortBytes = file.size() % bufferLimit;
    if (shortRead) {
        fake::Fault cut = fake::shortTransfer(fake::FileOp::Read, static_cast<uint32_t>(shortBytes));
        cut.skip = shortFill;
        run.files.addFault(cut);
    }
    // The file another program writes meanwhile: the same bytes, turned round.
    const size_t changeAfter = changes ? static_cast<size_t>(variant >> 3) + file.size() % 7 : SIZE_MAX;
    std::vector<uint8_t> changed(file.rbegin(), file.rend());

    Verdict v;
    TextReader reader;
    if (!v.require(textOpen(kName, plat::kModeReadDenyNone, &reader) == 0, "the file did not open")) return v.text();
    v.require(reader.bufferSize == bufferLimit, "the reader did not take the largest buffer it could have");
    ReferenceReader reference(current, bufferLimit, shortFill, shortBytes);
    TextTaker taker(&reader);
    std::string got;
    const size_t maxCalls = 2 * file.size() + 4;
    int16_t result = 0;
    std::vector<uint8_t> line(room + 1 + kReaderPiece);
    std::vector<uint8_t> want(line.size());
    std::vector<uint8_t> copied(line.size());
    for (size_t call = 0; !v.failed(); ++call) {
        if (!v.require(call <= maxCalls, "the reader does not come to an end")) break;
        if (call == changeAfter) {
            current = changed;
            run.files.addFile(kName, current);
        }
        // The line buffer as the reader leaves it: the characters, a zero byte, the rest untouched.
        std::vector<uint8_t> wantChars;
        const int16_t wantResult = reference.readLine(room, &wantChars);
        want.assign(want.size(), kUnwritten);
        std::copy(wantChars.begin(), wantChars.end(), want.begin());
        want[wantChars.size()] = 0;
        const auto wantLength =
            static_cast<size_t>(std::find(wantChars.begin(), wantChars.end(), uint8_t{0}) - wantChars.begin());
        const std::string where = "line " + std::to_string(call + 1) + ": ";
        // Every fourth line goes each way: taken in place, with and without its copy, and
        // read with and without its length handed back.
        const int way = static_cast<int>((call + data[0]) % 4);
        if (way < 2) {
            copied.assign(copied.size(), kUnwritten);
            const uint8_t* chars = nullptr;
            const int32_t taken = taker.take(limit, &chars, way == 1 ? copied.data() : nullptr);
            if (way == 1)
                v.require(std::all_of(copied.begin() + static_cast<long>(room + kReaderPiece - 1), copied.end(),
                                      [](uint8_t c) { return c == kUnwritten; }),
                          where + "a copy written past its bound");
            if (taken >= 0) {
                const auto length = static_cast<size_t>(taken);
                v.require(wantResult == 0 && length == wantLength && std::equal(chars, chars + length, want.begin()) &&
                              want[length] == 0,
                          where + "a line taken in place is not the line the reader hands out");
                if (way == 1)
                    v.require(std::equal(chars, chars + length, copied.begin()), where + "the copy is not the line");
                for (size_t i = 0; i < length; ++i)
                    if (chars[i] != kLF) got += static_cast<char>(chars[i]);
                continue;
            }
        }
        line.assign(line.size(), kUnwritten);
        uint16_t handedLength = 0xFFFF;
        taker.handBack();
        result = textReadLine(reinterpret_cast<char*>(line.data()), limit, &reader, way == 3 ? nullptr : &handedLength);
        taker.pickUp();
        v.require(result == wantResult,
                  where + "result " + std::to_string(result) + ", the reference's " + std::to_string(wantResult));
        if (result == -1) break;
        v.require(line == want, where + "the line's bytes are not the reference's");
        if (way != 3) v.require(handedLength == wantLength, where + "the length handed back is not the line's");
        const size_t length = strnlen(reinterpret_cast<const char*>(line.data()), room + 1);
        v.require(std::memchr(line.data(), kCR, length) == nullptr, where + "a carriage return in a line");
        for (size_t i = 0; i < length; ++i)
            if (line[i] != kLF) got += static_cast<char>(line[i]);
    }
    taker.handBack();
    char end[128];
    v.require(textReadLine(end, 128, &reader) == -1, "a read after the end found more");
    textClose(&reader);
    v.require(run.files.openHandleCount() == 0, "the reader left its file open");
    if (!keepZeros && !shortRead && !changes)
        v.require(got == expectedWithoutLineFeeds(file, bufferLimit), "the lines do not hold the data");
    return v.text();
}

}  // namespace fuzzcheck
