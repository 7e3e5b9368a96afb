// Test fixture: every console service faked and installed, ConsoleState zeroed.
#pragma once
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_keyboard.h"
#include "platform/fake/fake_multitasker.h"
#include "platform/fake/fake_process.h"
#include "platform/fake/fake_stream.h"
#include "platform/fake/fake_video.h"
#include "platform/platform.h"

namespace fake {

// Installs video, keyboard, clock, speaker, multitasker and stream; keeps the files, breaks,
// text-output and process services already installed (the FakeProcess when none is). The keyboard,
// speaker and multitasker see the clock. The destructor puts the previous services back.
class FakeConsole {
public:
    FakeConsole();
    ~FakeConsole();
    FakeConsole(const FakeConsole&) = delete;
    FakeConsole& operator=(const FakeConsole&) = delete;

    // Installs again, after the test has changed plat::services() or wants another process.
    void install();

    FakeVideo video;
    FakeKeyboard keyboard;
    FakeClock clock;
    FakeSpeaker speaker;
    FakeMultitasker multitasker;
    FakeStream stream;
    FakeProcess process;

private:
    plat::Services saved_;
};

}  // namespace fake
