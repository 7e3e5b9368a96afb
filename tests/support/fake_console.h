// What every console test and fuzz scenario starts from: the console services faked and
// installed, and the console's own state made new, before and after. The state belongs to the
// layer above the platform, so its reset lives here rather than in the fakes.
#pragma once
#include "console/state.h"
#include "platform/fake/fake_console.h"

namespace fake {

class FakeConsole : public FakeConsoleServices {
public:
    FakeConsole() { consoleState() = ConsoleState{}; }
    ~FakeConsole() { consoleState() = ConsoleState{}; }
};

}  // namespace fake
