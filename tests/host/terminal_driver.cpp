// Small full-screen programs for the terminal tests: the test binary runs itself in a tmux window
// with ZANTEX_TERMINAL_DRIVER set to one of the scenarios below, and the scenario ends the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

void say(const std::string& text) {
    plat::stream().write(text.data(), text.size());
    plat::stream().flush();
}

void putCells(int col, int row, const char* text, uint8_t attr) {
    uint8_t* screen = plat::video().screenMemory(plat::kColorTextSegment);
    for (size_t i = 0; text[i]; ++i) {
        screen[2 * (row * 80 + col + static_cast<int>(i))] = static_cast<uint8_t>(text[i]);
        screen[2 * (row * 80 + col + static_cast<int>(i)) + 1] = attr;
    }
}

// Every key read is shown as its code; q ends.
int echoKeys() {
    say("READY\n");
    for (;;) {
        while (!plat::keyboard().keyWaiting()) plat::multitasker().yield();
        const uint16_t key = plat::keyboard().readKey();
        char text[32];
        snprintf(text, sizeof text, "%04X%s ", key,
                 key == 0x5200 ? ((plat::keyboard().flagsByte() & plat::kFlagInsert) ? "+" : "-") : "");
        say(text);
        if (key == 0x1071) return 0;
    }
}

// Cells written straight into screen memory in a few attributes; a key ends.
int showCells() {
    say("READY\n");
    putCells(0, 1, "Hi", 0x1E);
    putCells(0, 2, "\xC9\xCD\xCD\xBB", 0x0C);
    putCells(0, 3, "B", 0x87);
    putCells(0, 4, "g", 0x70);
    plat::video().setCursorPosition(10, 5);
    plat::video().setCursorShape(0x0007);
    plat::keyboard().readKey();
    return 0;
}

// Waits for keys for ever, as a prompt does (for the signal tests).
int waitForever() {
    say("WAITING " + std::to_string(getpid()) + "\n");
    for (;;) {
        if (plat::keyboard().keyWaiting()) plat::keyboard().readKey();
        plat::multitasker().yield();
    }
}

// Runs a child process between two lines of its own.
int runChild() {
    say("BEFORE\n");
    const int status = plat::process().run("stty -g > stty-during; echo CHILD-RAN");
    say("BACK " + std::to_string(status) + "\n");
    plat::keyboard().readKey();
    return 0;
}

class DriverEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const char* scenario = std::getenv("ZANTEX_TERMINAL_DRIVER");
        if (scenario == nullptr) return;
        host::hostStart();
        int code = 2;
        if (std::strcmp(scenario, "keys") == 0) code = echoKeys();
        if (std::strcmp(scenario, "cells") == 0) code = showCells();
        if (std::strcmp(scenario, "wait") == 0) code = waitForever();
        if (std::strcmp(scenario, "child") == 0) code = runChild();
        std::exit(code);
    }
};

[[maybe_unused]] testing::Environment* const driver = testing::AddGlobalTestEnvironment(new DriverEnvironment);

}  // namespace
