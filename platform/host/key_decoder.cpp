#include "platform/host/key_decoder.h"

#include "platform/host/cp437.h"

namespace host {

namespace {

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
    case plat::kCharDelete: return kKeyBackspace;
    case '\t': return kKeyTab;
    case plat::kCharEscape: return kKeyEscape;
    case 0x00: return plat::keyOf(0x03, 0);  // Ctrl-@ comes from the 2 key and has no character
    default: break;
    }
    if (plat::isPrintableAscii(byte)) return plat::keyOf(kAsciiScan[byte - plat::kCharFirstPrintable], byte);
    // Ctrl plus the key of byte+40h.
    if (byte < plat::kCharFirstPrintable) return plat::keyOf(kAsciiScan[byte + 0x40 - plat::kCharFirstPrintable], byte);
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
    const bool escape = static_cast<uint8_t>(bytes[0]) == plat::kCharEscape;
    if (bytes.size() == 3 && escape && (bytes[1] == 'O' || bytes[1] == '[')) {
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

bool KeyDecoder::takeKey(plat::TypedKey& typed) {
    if (keys_.empty()) return false;
    typed = keys_.front();
    keys_.pop_front();
    return true;
}

bool KeyDecoder::takeKey(uint16_t& code) {
    plat::TypedKey typed;
    if (!takeKey(typed)) return false;
    code = typed.code;
    return true;
}

void KeyDecoder::push(uint16_t code, const char* text, size_t length) {
    plat::TypedKey typed;
    typed.code = code;
    if (length > sizeof typed.text) length = 0;
    for (size_t i = 0; i < length; ++i) typed.text[i] = text[i];
    typed.length = static_cast<uint8_t>(length);
    keys_.push_back(typed);
}

void KeyDecoder::decode(bool expired) {
    while (!input_.empty()) {
        const size_t used = decodeOne(expired);
        if (used == 0) return;
        input_.erase(0, used);
    }
}

size_t KeyDecoder::matchKnown(size_t from, bool expired, uint16_t& code, bool& waits) const {
    size_t best = 0;
    waits = false;
    const size_t have = input_.size() - from;
    for (const Sequence& s : sequences_) {
        if (s.bytes.size() > have) {
            if (!expired && s.bytes.compare(0, have, input_, from, have) == 0) waits = true;
        } else if (s.bytes.size() > best && input_.compare(from, s.bytes.size(), s.bytes) == 0) {
            best = s.bytes.size();
            code = s.key;
        }
    }
    return best;
}

size_t KeyDecoder::decodeOne(bool expired) {
    // A string from the terminal's description wins, the longest one; a prefix of one waits.
    uint16_t code = 0;
    bool waits = false;
    const size_t known = matchKnown(0, expired, code, waits);
    if (waits) return 0;
    if (known > 0) {
        push(code);
        return known;
    }
    const uint8_t first = static_cast<uint8_t>(input_[0]);
    if (first == plat::kCharEscape) return decodeEscape(expired);
    if (first >= 0x80) return decodeUtf8(expired);
    push(keyForAscii(first), input_.data(), plat::keyCharacter(keyForAscii(first)) != 0 ? 1 : 0);
    return 1;
}

size_t KeyDecoder::sequenceLength(size_t from, bool& incomplete) const {
    // ESC [ parameters intermediates final, or ESC O parameters final; 0 when it is not (yet) one.
    incomplete = false;
    const bool csi = input_[from + 1] == '[';
    size_t i = from + 2;
    while (i < input_.size() && isCsiParameter(static_cast<uint8_t>(input_[i]))) ++i;
    while (csi && i < input_.size() && isCsiIntermediate(static_cast<uint8_t>(input_[i]))) ++i;
    if (i == input_.size()) {
        incomplete = true;
        return 0;
    }
    return isCsiFinal(static_cast<uint8_t>(input_[i])) ? i + 1 - from : 0;
}

size_t KeyDecoder::decodeEscape(bool expired) {
    if (input_.size() == 1) {
        if (!expired) return 0;
        push(kKeyEscape, input_.data(), 1);
        return 1;
    }
    const char introducer = input_[1];
    if (introducer == '[' || introducer == 'O') {
        // Every complete sequence is one key; one the description does not name (a key with
        // modifiers it leaves out, a keypad key...) is a key without a character.
        bool incomplete = false;
        const size_t length = sequenceLength(0, incomplete);
        if (length > 0) {
            push(kKeyUnknown);
            return length;
        }
        if (incomplete && !expired) return 0;
    } else if (introducer == static_cast<char>(plat::kCharEscape)) {
        // ESC in front of a key's sequence, in one burst: Alt and that key.
        if (input_.size() == 2) {
            if (!expired) return 0;
        } else {
            uint16_t code = 0;
            bool waits = false;
            const size_t known = matchKnown(1, expired, code, waits);
            if (waits) return 0;
            if (known > 0) {
                push(modifiedKey(code, KeyModifier::Alt));
                return 1 + known;
            }
            if (input_[2] == '[' || input_[2] == 'O') {
                bool incomplete = false;
                const size_t length = sequenceLength(1, incomplete);
                if (length > 0) {
                    push(kKeyUnknown);
                    return 1 + length;
                }
                if (incomplete && !expired) return 0;
            }
        }
    } else {
        // ESC and a printable key in one burst is how a terminal sends Alt and that key: on the
        // PC an extended key (no character, the key's scan code), never an Esc press.
        const auto byte = static_cast<uint8_t>(introducer);
        if (byte != ' ' && plat::isPrintableAscii(byte)) {
            push(plat::keyOf(plat::keyScan(keyForAscii(byte)), 0));
            return 2;
        }
    }
    push(kKeyEscape, input_.data(), 1);
    return 1;
}

size_t KeyDecoder::decodeUtf8(bool expired) {
    const size_t length = utf8LengthOf(static_cast<uint8_t>(input_[0]));
    char32_t c = 0;
    const size_t size = utf8CharacterAt(input_.data(), input_.size(), &c);
    if (size == 0) {
        // The rest of a character may still come; continuation bytes so far must fit.
        bool prefix = length > input_.size();
        for (size_t i = 1; prefix && i < input_.size(); ++i) prefix = (static_cast<uint8_t>(input_[i]) & 0xC0) == 0x80;
        if (prefix && !expired) return 0;
        // Not UTF-8: the byte is a character of its own, passed on as it came (and shown as its
        // code page 437 cell); the next byte starts anew.
        push(static_cast<uint8_t>(input_[0]), input_.data(), 1);
        return 1;
    }
    const int byte = cp437FromUnicode(c);
    // No key of its own: scan code 0. The text keeps the character as typed.
    push(static_cast<uint16_t>(byte >= 0 ? byte : kNoCellStandIn), input_.data(), size);
    return size;
}

uint16_t modifiedKey(uint16_t code, KeyModifier modifier) {
    // Scan codes of the extended keys: plain, with Shift, with Ctrl, with Alt.
    struct Modified {
        uint8_t plain, shift, ctrl, alt;
    };
    static constexpr Modified kModified[] = {
        {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0},  // Up, Down
        {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D},  // Left, Right
        {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},  // Home, End
        {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1},  // Page Up, Page Down
        {0x52, 0x52, 0x92, 0xA2}, {0x53, 0x53, 0x93, 0xA3},  // Insert, Delete
        {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},  // F1, F2
        {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},  // F3, F4
        {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},  // F5, F6
        {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},  // F7, F8
        {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71},  // F9, F10
        {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},  // F11, F12
    };
    if (plat::keyCharacter(code) != 0) return kKeyUnknown;
    const uint8_t scan = plat::keyScan(code);
    for (const Modified& m : kModified) {
        if (m.plain != scan) continue;
        const uint8_t to = modifier == KeyModifier::Shift ? m.shift : modifier == KeyModifier::Ctrl ? m.ctrl : m.alt;
        return static_cast<uint16_t>(to << 8);
    }
    return kKeyUnknown;
}

}  // namespace host
