/*
 * Feeds terminal bytes to a KeyDecoder and compares the 16-bit PC keys that come out, scan code in
 * the high byte and character in the low one. Each test registers its key strings first, then
 * feeds bytes one at a time and takes the keys from the decoder's queue. The table of cases goes
 * through decode(), which ends the wait for more bytes before it collects. The other tests drive
 * the decoder by hand, to see what it holds back, what text travels with a key and which
 * registration wins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/key_decoder.h"

namespace {

using host::KeyDecoder;

// The key strings of a tmux-like description: SS3 cursor keys, CSI function keys.
void addTmuxKeys(KeyDecoder& d) {
    // Only the SS3 form of the cursor keys is registered, yet the cases expect the CSI form, such
    // as ESC [ A, to give the same key.
    d.addSequence("\x1bOD", host::kKeyLeft);
    d.addSequence("\x1bOC", host::kKeyRight);
    d.addSequence("\x1bOA", host::kKeyUp);
    d.addSequence("\x1bOB", host::kKeyDown);
    d.addSequence("\x1b[2~", host::kKeyInsert);
    d.addSequence("\x1b[3~", host::kKeyDelete);
    d.addSequence("\x1b[1~", host::kKeyHome);
    d.addSequence("\x1b[4~", host::kKeyEnd);
    d.addSequence("\x1b[5~", host::kKeyPageUp);
    d.addSequence("\x1b[6~", host::kKeyPageDown);
    d.addSequence("\x7f", host::kKeyBackspace);
    d.addSequence("\x1bOP", host::kKeyF1);
    d.addSequence("\x1bOQ", 0x3C00);
    d.addSequence("\x1b[21~", 0x4400);
    d.addSequence("\x1b[23~", host::kKeyF11);
    d.addSequence("\x1b[24~", host::kKeyF12);
    // The number after the semicolon is the terminal's modifier code: 2 for Shift, 3 for Alt, 5
    // for Ctrl.
    d.addSequence("\x1b[1;5C", host::modifiedKey(host::kKeyRight, host::KeyModifier::Ctrl));
    d.addSequence("\x1b[1;2P", host::modifiedKey(host::kKeyF1, host::KeyModifier::Shift));
    d.addSequence("\x1b[15;5~", host::modifiedKey(0x3F00, host::KeyModifier::Ctrl));
    d.addSequence("\x1b[1;3A", host::modifiedKey(host::kKeyUp, host::KeyModifier::Alt));
}

// Treats the bytes as one burst. With expire set, whatever is still held as a possible start of a
// sequence is turned into keys before the queue is emptied.
std::vector<uint16_t> decode(const std::string& bytes, bool expire) {
    KeyDecoder d;
    addTmuxKeys(d);
    // The cast keeps bytes from 0x80 up at their own value where char is signed.
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    if (expire) d.expire();
    std::vector<uint16_t> keys;
    uint16_t key = 0;
    while (d.takeKey(key)) keys.push_back(key);
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keys;
};

TEST(KeyDecoder, DecodesBytesIntoPcKeys) {
    // In 0x1E61 for "a", 0x1E is the scan code and 0x61 the character; Alt keeps the scan code and
    // drops the character, so "x" goes from 0x2D78 to 0x2D00. Characters found only through UTF-8
    // have scan code 0. Some strings are split in two because a hex escape swallows every hex
    // digit after it: \xac followed by "a" would be read as \xaca.
    const Case cases[] = {
        {"letters and digits", "aZ1 ", {0x1E61, 0x2C5A, 0x0231, 0x3920}},
        {"punctuation with its key", "/?~`", {0x352F, 0x353F, 0x297E, 0x2960}},
        {"enter and newline", "\r\n", {0x1C0D, 0x1C0D}},
        {"both backspaces", std::string("\x7f\x08"), {0x0E08, 0x0E08}},
        {"tab", "\t", {0x0F09}},
        {"ctrl-c is a key", "\x03", {0x2E03}},
        {"ctrl-z and ctrl-a", "\x1a\x01", {0x2C1A, 0x1E01}},
        {"terminfo cursor keys", "\x1bOA\x1bOD\x1bOC\x1bOB", {0x4800, 0x4B00, 0x4D00, 0x5000}},
        {"CSI form of SS3 keys", "\x1b[A\x1b[D", {0x4800, 0x4B00}},
        {"SS3 form of CSI keys", "\x1bOP", {0x3B00}},
        {"editing keys",
         "\x1b[2~\x1b[3~\x1b[1~\x1b[4~\x1b[5~\x1b[6~",
         {0x5200, 0x5300, 0x4700, 0x4F00, 0x4900, 0x5100}},
        {"function keys", "\x1bOP\x1bOQ\x1b[21~\x1b[23~\x1b[24~", {0x3B00, 0x3C00, 0x4400, 0x8500, 0x8600}},
        {"an unknown sequence is one key without a character",
         "\x1b[1;6Cx\x1bOZy\x1bO2Q",
         {0x0000, 0x2D78, 0x0000, 0x1579, 0x0000}},
        {"modified keys the description names",
         "\x1b[1;5C\x1b[1;2P\x1b[15;5~\x1b[1;3A",
         {0x7400, 0x5400, 0x6200, 0x9800}},
        {"ESC before a key's sequence: Alt and the key", "\x1b\x1bOA\x1b\x1b[1;5D", {0x9800, 0x0000}},
        {"UTF-8 with a CP437 byte", "\xc3\xa9\xe2\x95\x94", {0x0082, 0x00C9}},
        {"UTF-8 without one: the stand-in square",
         "\xe2\x82\xac"
         "a",
         {0x00FE, 0x1E61}},
        {"bytes that are not UTF-8 pass as themselves",
         "\x80\xbf"
         "a",
         {0x0080, 0x00BF, 0x1E61}},
        {"a lone ESC after the timeout", "\x1b", {0x011B}},
        {"ESC and a letter in one burst: Alt and the letter", "\x1bx", {0x2D00}},
        {"ESC and a space: Esc, then the space", "\x1b ", {0x011B, 0x3920}},
        {"ESC [ cut short after the timeout", "\x1b[", {0x011B, 0x1A5B}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, true), c.keys) << c.name;
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder d;
    addTmuxKeys(d);
    uint16_t key = 0;
    // ESC alone may be the Esc key or the start of a sequence, so no key may come out yet.
    d.feed(0x1b);
    EXPECT_TRUE(d.pending());
    EXPECT_FALSE(d.takeKey(key));
    d.feed('[');
    d.feed('2');
    EXPECT_FALSE(d.takeKey(key));
    d.feed('~');
    EXPECT_FALSE(d.pending());
    ASSERT_TRUE(d.takeKey(key));
    EXPECT_EQ(key, host::kKeyInsert);
    // A partial UTF-8 character waits too; when nothing follows, its byte is a key of its own.
    d.feed(0xc3);
    EXPECT_TRUE(d.pending());
    EXPECT_FALSE(d.takeKey(key));
    d.expire();
    EXPECT_FALSE(d.pending());
    ASSERT_TRUE(d.takeKey(key));
    EXPECT_EQ(key, 0x00C3);
}

// What a typed character carries for the prompt: its text exactly as the terminal sent it.
TEST(KeyDecoder, TypedCharactersKeepTheirHostText) {
    KeyDecoder d;
    addTmuxKeys(d);
    for (char c : std::string("r\xc3\xa9\xe2\x82\xac\xff\x1b[1;5C")) d.feed(static_cast<uint8_t>(c));
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {0x1372, "r"}, {0x0082, "\xc3\xa9"}, {0x00FE, "\xe2\x82\xac"}, {0x00FF, "\xff"}, {0x7400, ""}};
    for (const auto& [code, text] : expected) {
        plat::TypedKey key;
        ASSERT_TRUE(d.takeKey(key));
        EXPECT_EQ(key.code, code);
        EXPECT_EQ(std::string(key.text, key.length), text);
    }
}

// Adding the SS3 string for Home claims ESC [ H as well, so the later attempt to give that string
// to End has no effect.
TEST(KeyDecoder, FirstMeaningOfAStringStays) {
    KeyDecoder d;
    d.addSequence("\x08", host::kKeyBackspace);
    d.addSequence("\x1bOH", host::kKeyHome);
    d.addSequence("\x1b[H", host::kKeyEnd);  // already taken by the CSI twin of Home
    for (char c : std::string("\x1b[H")) d.feed(static_cast<uint8_t>(c));
    uint16_t key = 0;
    ASSERT_TRUE(d.takeKey(key));
    EXPECT_EQ(key, host::kKeyHome);
}

}  // namespace
