#include "inspect/cp437_text.h"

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

}  // namespace

void putShown(Writer& out, const uint8_t* bytes, size_t length, size_t width) {
    const Utf8Table& t = table();
    size_t i = 0;
    for (; i < length && i < width; ++i) out.put(t.shown[bytes[i]]);
    for (; i < width; ++i) out.put(' ');
}

void putShown(Writer& out, const uint8_t* bytes, size_t length) { putShown(out, bytes, length, length); }

void putJsonString(Writer& out, const uint8_t* bytes, size_t length) {
    const Utf8Table& t = table();
    out.put('"');
    size_t plain = 0;  // a run of bytes that stand for themselves goes out in one piece
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        if (b >= kFirstPrintable && b < kDelete && b != '"' && b != '\\') {
            ++plain;
            continue;
        }
        if (plain > 0) out.put(reinterpret_cast<const char*>(bytes + i - plain), plain);
        plain = 0;
        out.put(t.json[b]);
    }
    if (plain > 0) out.put(reinterpret_cast<const char*>(bytes + length - plain), plain);
    out.put('"');
}
