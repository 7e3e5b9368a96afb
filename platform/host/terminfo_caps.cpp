// The only file that includes the terminfo header: its capability macros (lines, columns, bell...)
// would clash with ordinary names elsewhere.
#include "platform/host/terminfo_caps.h"

#include <term.h>

#include "platform/host/key_decoder.h"

namespace host {

namespace {

const char* cupString = nullptr;
std::string* padSink = nullptr;

int putToSink(int c) {
    padSink->push_back(static_cast<char>(c));
    return c;
}

// A control string as the terminal is to get it: tputs applies its padding ("$<5>") as pad
// characters for the terminal's speed (without a curses screen it pads even where the
// description has flow control; the terminal ignores them) instead of letting the padding text
// reach the screen.
std::string padded(const char* value) {
    std::string out;
    if (value == nullptr) return out;
    padSink = &out;
    tputs(value, 1, putToSink);
    padSink = nullptr;
    return out;
}

// A capability as the description holds it: a key string or a template for tiparm.
std::string stringCap(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

std::string controlCap(const char* name) { return padded(stringCap(name).c_str()); }

std::string paramCap(const std::string& cap, int p) {
    if (cap.empty()) return {};
    return padded(tiparm(cap.c_str(), p));
}

bool flagCap(const char* name) { return tigetflag(name) > 0; }

int numberCap(const char* name) {
    const int value = tigetnum(name);
    return value > 0 ? value : 0;
}

std::string cursorAddress(int row, int col) { return padded(tiparm(cupString, row, col)); }

// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int kShapeBlinkingBlock = 1;
constexpr int kShapeBlinkingUnderline = 3;

}  // namespace

bool terminfoLoad(int fd, TermControls& controls) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != 0) return false;
    const std::string cup = stringCap("cup");
    if (cup.empty()) return false;
    static std::string cupKept;
    cupKept = cup;
    cupString = cupKept.c_str();

    TermCaps& caps = controls.screen;
    caps.cursorAddress = cursorAddress;
    caps.sgr0 = controlCap("sgr0");
    caps.bold = controlCap("bold");
    caps.blink = controlCap("blink");
    caps.reverse = controlCap("rev");
    caps.clear = controlCap("clear");
    caps.civis = controlCap("civis");
    caps.cnorm = controlCap("cnorm");
    caps.cvvis = controlCap("cvvis");
    const std::string shape = stringCap("Ss");
    caps.cursorReset = controlCap("Se");
    if (!caps.cursorReset.empty()) {
        caps.cursorUnderline = paramCap(shape, kShapeBlinkingUnderline);
        caps.cursorBlock = paramCap(shape, kShapeBlinkingBlock);
    }
    caps.clearToEol = controlCap("el");
    caps.rmam = controlCap("rmam");
    caps.smam = controlCap("smam");
    caps.colors = numberCap("colors");
    const std::string setaf = stringCap("setaf");
    const std::string setab = stringCap("setab");
    for (int i = 0; i < 16 && i < caps.colors; ++i) caps.setaf[i] = paramCap(setaf, i);
    for (int i = 0; i < 8 && i < caps.colors; ++i) caps.setab[i] = paramCap(setab, i);
    caps.autoMargins = flagCap("am");
    caps.eatNewline = flagCap("xenl");

    controls.keypadOn = controlCap("smkx");
    controls.keypadOff = controlCap("rmkx");
    controls.bellString = controlCap("bel");
    if (controls.bellString.empty()) controls.bellString = controlCap("flash");
    controls.descColumns = numberCap("cols");
    controls.descLines = numberCap("lines");
    return true;
}

void terminfoAddKeys(KeyDecoder& decoder) {
    struct NamedKey {
        const char* name;
        uint16_t key;
    };
    static constexpr NamedKey kKeys[] = {
        {"kcub1", kKeyLeft},    {"kcuf1", kKeyRight}, {"kcuu1", kKeyUp}, {"kcud1", kKeyDown}, {"kich1", kKeyInsert},
        {"kdch1", kKeyDelete},  {"khome", kKeyHome},  {"kend", kKeyEnd}, {"kpp", kKeyPageUp}, {"knp", kKeyPageDown},
        {"kbs", kKeyBackspace}, {"kent", kKeyEnter},  {"kf11", kKeyF11}, {"kf12", kKeyF12},
    };
    for (const NamedKey& k : kKeys) decoder.addSequence(stringCap(k.name), k.key);
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "kf" + std::to_string(i);
        decoder.addSequence(stringCap(name.c_str()), static_cast<uint16_t>(kKeyF1 + ((i - 1) << 8)));
    }
    // Keys with Shift, Ctrl or Alt, where the description names them: the shifted editing keys
    // (kLFT, kri...), the extended names with the xterm modifier digit (kRIT5, kUP3...), and the
    // function keys past F12 (kf13-kf24 with Shift, kf25-kf36 with Ctrl, kf49-kf60 with Alt).
    static constexpr NamedKey kShifted[] = {
        {"kLFT", kKeyLeft}, {"kRIT", kKeyRight},  {"kri", kKeyUp},        {"kind", kKeyDown},  {"kHOM", kKeyHome},
        {"kEND", kKeyEnd},  {"kPRV", kKeyPageUp}, {"kNXT", kKeyPageDown}, {"kIC", kKeyInsert}, {"kDC", kKeyDelete},
    };
    for (const NamedKey& k : kShifted) decoder.addSequence(stringCap(k.name), modifiedKey(k.key, KeyModifier::Shift));
    static constexpr NamedKey kExtendedBases[] = {
        {"kUP", kKeyUp},   {"kDN", kKeyDown},    {"kLFT", kKeyLeft},     {"kRIT", kKeyRight}, {"kHOM", kKeyHome},
        {"kEND", kKeyEnd}, {"kPRV", kKeyPageUp}, {"kNXT", kKeyPageDown}, {"kIC", kKeyInsert}, {"kDC", kKeyDelete},
    };
    struct Modifier {
        char digit;
        KeyModifier modifier;
    };
    static constexpr Modifier kDigits[] = {
        {'2', KeyModifier::Shift}, {'3', KeyModifier::Alt}, {'5', KeyModifier::Ctrl}};
    for (const NamedKey& k : kExtendedBases)
        for (const Modifier& m : kDigits) {
            const std::string name = std::string(k.name) + m.digit;
            decoder.addSequence(stringCap(name.c_str()), modifiedKey(k.key, m.modifier));
        }
    constexpr int kFunctionKeys = 12;
    struct FunctionBlock {
        int first;
        KeyModifier modifier;
    };
    static constexpr FunctionBlock kBlocks[] = {
        {13, KeyModifier::Shift}, {25, KeyModifier::Ctrl}, {49, KeyModifier::Alt}};
    for (const FunctionBlock& b : kBlocks)
        for (int i = 0; i < kFunctionKeys; ++i) {
            const uint16_t plain = i < 10 ? static_cast<uint16_t>(kKeyF1 + (i << 8)) : (i == 10 ? kKeyF11 : kKeyF12);
            const std::string name = "kf" + std::to_string(b.first + i);
            decoder.addSequence(stringCap(name.c_str()), modifiedKey(plain, b.modifier));
        }
}

}  // namespace host
