#include "platform/host/key_decoder.h"

#include "platform/host/cp437.h"

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;

// PC scan codes of the US keyboard for ASCII 20h..7Eh (shifted characters share their key's code).
constexpr uint8_t kAsciiScan[0x5F] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

uint16_t key(uint8_t scan, uint8_t character) { return static_cast<uint16_t>(scan << 8 | character); }

bool isCsiParameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isCsiIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isCsiFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

uint16_t keyForAscii(uint8_t byte) {
    switch (byte) {
    case '\r':
    case '\n':  // Ctrl-J or a newline from a paste: taken as Enter, never as a character
        return kKeyEnter;
    case '\b':
    case kDel:
        return kKeyBackspace;
    case '\t':
        return kKeyTab;
    case kEsc:
        return kKeyEscape;
    case 0x00:
        return key(0x03, 0);  // Ctrl-@ comes from the 2 key and has no character
    default:
        break;
    }
    if (byte >= 0x20 && byte < kDel) return key(kAsciiScan[byte - 0x20], byte);
    if (byte < 0x20) return key(kAsciiScan[byte + 0x40 - 0x20], byte);  // Ctrl plus the key of byte+40h
    return byte;
}

void KeyDecoder::addOne(const std::string& bytes, uint16_t code) {
    for (const Sequence& s : sequences_)
        if (s.bytes == bytes) return;  // the first meaning of a string stays
    sequences_.push_back({bytes, code});
}

void KeyDecoder::addSequence(const std::string& bytes, uint16_t code) {
    if (bytes.empty()) return;
    addOne(bytes, code);
    if (bytes.size() == 3 && static_cast<uint8_t>(bytes[0]) == kEsc && (bytes[1] == 'O' || bytes[1] == '[')) {
        std::string other = bytes;
        other[1] = bytes[1] == 'O' ? '[' : 'O';
        addOne(other, code);
    }
}

void KeyDecoder::feed(uint8_t byte) {
    input_ += static_cast<char>(byte);
    decode(false);
}

void KeyDecoder::expire() { decode(true); }

bool KeyDecoder::takeKey(uint16_t& code) {
    if (keys_.empty()) return false;
    code = keys_.front();
    keys_.pop_front();
    return true;
}

void KeyDecoder::decode(bool expired) {
    while (!input_.empty()) {
        const size_t used = decodeOne(expired);
        if (used == 0) return;
        input_.erase(0, used);
    }
}

size_t KeyDecoder::decodeOne(bool expired) {
    // A string from the terminal's description wins, the longest one; a prefix of one waits.
    size_t best = 0;
    uint16_t bestKey = 0;
    for (const Sequence& s : sequences_) {
        if (s.bytes.size() > input_.size()) {
            if (!expired && s.bytes.compare(0, input_.size(), input_) == 0) return 0;
        } else if (s.bytes.size() > best && input_.compare(0, s.bytes.size(), s.bytes) == 0) {
            best = s.bytes.size();
            bestKey = s.key;
        }
    }
    if (best > 0) {
        keys_.push_back(bestKey);
        return best;
    }
    const uint8_t first = static_cast<uint8_t>(input_[0]);
    if (first == kEsc) return decodeEscape(expired);
    if (first >= 0x80) return decodeUtf8(expired);
    keys_.push_back(keyForAscii(first));
    return 1;
}

size_t KeyDecoder::decodeEscape(bool expired) {
    if (input_.size() == 1) {
        if (!expired) return 0;
        keys_.push_back(kKeyEscape);
        return 1;
    }
    const char introducer = input_[1];
    if (introducer == '[') {
        // A control sequence of a key this program has no use for (Ctrl-Right, a mouse report...):
        // dropped whole, so that its bytes do not arrive as typed characters.
        size_t i = 2;
        while (i < input_.size() && isCsiParameter(static_cast<uint8_t>(input_[i]))) ++i;
        while (i < input_.size() && isCsiIntermediate(static_cast<uint8_t>(input_[i]))) ++i;
        if (i < input_.size()) {
            if (isCsiFinal(static_cast<uint8_t>(input_[i]))) return i + 1;
        } else if (!expired) {
            return 0;
        }
    } else if (introducer == 'O') {
        if (input_.size() >= 3) return 3;
        if (!expired) return 0;
    } else {
        // ESC and a printable key in one burst is how a terminal sends Alt and that key: on the
        // PC an extended key (no character, the key's scan code), never an Esc press.
        const auto byte = static_cast<uint8_t>(introducer);
        if (byte > 0x20 && byte < kDel) {
            keys_.push_back(static_cast<uint16_t>(keyForAscii(byte) & 0xFF00));
            return 2;
        }
    }
    keys_.push_back(kKeyEscape);
    return 1;
}

size_t KeyDecoder::decodeUtf8(bool expired) {
    const uint8_t lead = static_cast<uint8_t>(input_[0]);
    size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 1;  // not a lead byte: ignored
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= input_.size()) return expired ? i : 0;
        const uint8_t b = static_cast<uint8_t>(input_[i]);
        if ((b & 0xC0) != 0x80) return i;  // broken character: dropped, the next byte starts anew
        c = c << 6 | (b & 0x3F);
    }
    const int byte = cp437FromUnicode(c);
    if (byte >= 0) keys_.push_back(static_cast<uint16_t>(byte));  // no key of its own: scan code 0
    return length;
}

}  // namespace host
