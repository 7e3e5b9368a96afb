#include "platform/fake/fake_console.h"

#include "console/state.h"

namespace fake {

FakeConsole::FakeConsole() : saved_(plat::services()) {
    keyboard.clock = &clock;
    speaker.clock = &clock;
    multitasker.clock = &clock;
    install();
    consoleState() = ConsoleState{};
}

FakeConsole::~FakeConsole() {
    plat::install(saved_);
    consoleState() = ConsoleState{};
}

void FakeConsole::install() {
    plat::Services s = plat::services();
    s.video = &video;
    s.keyboard = &keyboard;
    s.clock = &clock;
    s.speaker = &speaker;
    s.multitasker = &multitasker;
    s.stream = &stream;
    if (s.process == nullptr) s.process = &process;
    plat::install(s);
}

}  // namespace fake
