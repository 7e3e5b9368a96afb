// The terminal's description (terminfo) read into control strings and key strings.
#pragma once
#include <string>

#include "platform/host/screen_renderer.h"

namespace host {

class KeyDecoder;

struct TermControls {
    TermCaps screen;
    std::string keypadOn, keypadOff;     // smkx, rmkx
    std::string bellString;              // bel, else flash
    int descColumns = 0, descLines = 0;  // from the description, for when the size cannot be asked
};

// setupterm for TERM on fd. False when the terminal is unknown or cannot address its cursor.
bool terminfoLoad(int fd, TermControls& controls);
// The key strings of the loaded description, as PC keys.
void terminfoAddKeys(KeyDecoder& decoder);

}  // namespace host
