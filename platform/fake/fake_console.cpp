/*
 * Puts the fakes in place of the installed console services for the lifetime of the object.
 */
#include "platform/fake/fake_console.h"

namespace fake {

FakeConsoleServices::FakeConsoleServices() : saved_(plat::services()) {
    keyboard.clock = &clock;
    speaker.clock = &clock;
    multitasker.clock = &clock;
    install();
}

FakeConsoleServices::~FakeConsoleServices() { plat::install(saved_); }

void FakeConsoleServices::install() {
    plat::Services s = plat::services();
    s.video = &video;
    s.keyboard = &keyboard;
    s.clock = &clock;
    s.speaker = &speaker;
    s.multitasker = &multitasker;
    s.stream = &stream;
    // Tested on each install, so a process the test has put in survives a repeated call.
    if (s.process == nullptr) s.process = &process;
    plat::install(s);
}

}  // namespace fake
