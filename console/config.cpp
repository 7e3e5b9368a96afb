/*
 * Brings the console to its starting state: the screen set-up gives defaults, the environment
 * variables CVN, CLOCK and BOX adjust them, and the screen is cleared last. The results stay in
 * the shared ConsoleState.
 */
#include "console/config.h"

#include <cstring>
#include <string>

#include "console/idle.h"
#include "console/screen.h"
#include "console/status.h"
#include "encode/ascii_case.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kClearAttr = 0x07;

bool beginsWithN(const char* value) { return value != nullptr && (value[0] == 'N' || value[0] == 'n'); }

void applyCvnSetting(ConsoleState& cs) {
    const char* value = plat::process().environment("CVN");
    if (value == nullptr) return;
    const std::string upper = asciiUpper(std::string(value));
    if (upper.find("NMT") != std::string::npos) cs.skipDoubleDosProbe = 1;
    if (upper.find("/COLOR") != std::string::npos) cs.colorDisplay = 1;
    // Tested last, so /MONO wins when both are given.
    if (upper.find("/MONO") != std::string::npos) cs.colorDisplay = 0;
}

}  // namespace

// The order matters: scrInit sets colorDisplay and bordersOn, which CVN and BOX then override, and
// CVN must be read before the DoubleDOS probe and the palette choice.
void conInit() {
    ConsoleState& cs = consoleState();
    scrInit();
    cs.kbdFlags = kKbdFlagsAddress;
    applyCvnSetting(cs);
    sysDetectMultitasker();
    cs.palette = cs.colorDisplay ? kColorPalette : kMonoPalette;
    cs.clockOn = 1;
    if (beginsWithN(plat::process().environment("CLOCK"))) cs.clockOn = 0;
    cs.statusOn = 1;
    if (beginsWithN(plat::process().environment("BOX"))) {
        cs.statusOn = 0;
        cs.bordersOn = 0;
        cs.clockOn = 0;
    }
    kbdFlagsByte() = static_cast<uint8_t>(kbdFlagsByte() & ~plat::kFlagInsert);
    // Comes after the detection, which may have moved screenBase and cleared snowCheck.
    scrClear(kClearAttr);
}
