// Every console service faked and installed; tests/support/fake_console.h adds a clean console state.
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
class FakeConsoleServices {
public:
    FakeConsoleServices();
    ~FakeConsoleServices();
    FakeConsoleServices(const FakeConsoleServices&) = delete;
    FakeConsoleServices& operator=(const FakeConsoleServices&) = delete;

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
