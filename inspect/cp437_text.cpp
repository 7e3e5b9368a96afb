/*
 * Turns bytes of code page 437 into UTF-8 as a padded column, a string or a quoted JSON string. A
 * table holding both forms of all 256 bytes is built at the first call and only read from then on.
 * The functions that write copy runs of plain ASCII straight from the input and turn to the table
 * just for the bytes between them, which keeps the number of calls low. One input byte counts as
 * one column, however many UTF-8 bytes it becomes.
 */
#include "inspect/cp437_text.h"

#include <cstring>
#include <string>

#include "platform/host/cp437.h"

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstHigh = 0x80;

// The UTF-8 form of every byte, built once from the code page table.
struct Utf8Table {
    std::string shown[256];
    std::string json[256];
    Utf8Table() {
        for (int byte = 0; byte < 256; ++byte) {
            host::appendUtf8(shown[byte], host::kCp437Unicode[byte]);
            const auto b = static_cast<uint8_t>(byte);
            if (b == '"' || b == '\\') {
                json[byte] = std::string("\\") + static_cast<char>(b);
            } else if (b < kFirstPrintable || b == kDelete) {
                char escape[8];
                static const char kHex[] = "0123456789abcdef";
                escape[0] = '\\';
                escape[1] = 'u';
                escape[2] = '0';
                escape[3] = '0';
                escape[4] = kHex[b >> 4];
                escape[5] = kHex[b & 0xF];
                json[byte].assign(escape, 6);
            } else if (b < kFirstHigh) {
                json[byte] = static_cast<char>(b);
            } else {
                json[byte] = shown[byte];
            }
        }
    }
};

const Utf8Table& table() {
    static const Utf8Table t;
    return t;
}

bool standsForItself(uint8_t b) { return b >= kFirstPrintable && b < kDelete; }

// The length of the run of bytes from the start that a JSON string takes as they are: printable
// ASCII other than '"' and '\\'. Eight bytes at a time, since texts are mostly such runs.
size_t plainJsonRun(const uint8_t* bytes, size_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    // Top bit of each byte of w that is zero.
    auto zeroBytes = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        // A borrow can carry on from a marked byte and mark its neighbour too, so a set bit says
        // only that these eight hold a special byte. The loop below finds which one, and also
        // takes the last bytes when fewer than eight are left.
        const uint64_t special = zeroBytes(w ^ (kOnes * '"')) | zeroBytes(w ^ (kOnes * '\\')) |
                                 zeroBytes(w ^ (kOnes * kDelete)) | ((w - kOnes * kFirstPrintable) & ~w & kHighs) |
                                 (w & kHighs);
        if (special != 0) break;
    }
    while (i < length && standsForItself(bytes[i]) && bytes[i] != '"' && bytes[i] != '\\') ++i;
    return i;
}

}  // namespace

void putShown(Writer& out, const uint8_t* bytes, size_t length, size_t width) {
    const Utf8Table& t = table();
    const size_t shown = length < width ? length : width;
    size_t i = 0;
    while (i < shown) {
        size_t run = i;
        while (run < shown && standsForItself(bytes[run])) ++run;
        if (run > i) out.put(reinterpret_cast<const char*>(bytes + i), run - i);
        if (run < shown) out.put(t.shown[bytes[run++]]);
        i = run;
    }
    // i now stands at the smaller of length and width: 5 bytes in 8 columns get three spaces, 8
    // bytes or more get none.
    for (; i < width; ++i) out.put(' ');
}

void putShown(Writer& out, const uint8_t* bytes, size_t length) { putShown(out, bytes, length, length); }

std::string shownText(const uint8_t* bytes, size_t length) {
    const Utf8Table& t = table();
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (standsForItself(bytes[i]))
            text += static_cast<char>(bytes[i]);
        else
            text += t.shown[bytes[i]];
    }
    return text;
}

void putJsonString(Writer& out, const uint8_t* bytes, size_t length) {
    const Utf8Table& t = table();
    out.put('"');
    size_t i = 0;
    while (i < length) {
        const size_t run = plainJsonRun(bytes + i, length - i);
        if (run > 0) out.put(reinterpret_cast<const char*>(bytes + i), run);
        i += run;
        // The run ended at a byte that needs its table form, or at the end of the text: A"B is
        // written as A, \" and B.
        if (i < length) out.put(t.json[bytes[i++]]);
    }
    out.put('"');
}
