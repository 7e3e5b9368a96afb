// Shared set-up of the retry and handler tests: fake files under a fake console that has run
// conInit, with time that moves only through the delay loop and the idle calls.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/config.h"
#include "console/state.h"
#include "fileio/file.h"
#include "platform/fake/fake_breaks.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"
#include "run/switch_run.h"
#include "tests/support/fake_console.h"

namespace retrytest {

using Screen = std::array<uint8_t, plat::kScreenBytes>;

// A 10-second countdown in the fake: every idle call moves the clock by this much.
inline constexpr uint32_t kHundredthsPerIdle = 5;
// Calibration answer giving delayFactor 100: one hundredth of a second is 100 delay passes.
inline constexpr uint32_t kPassesPerFourTicks = 2200;
inline constexpr uint32_t kPassesPerHundredth = 100;
inline constexpr uint32_t kStartTime = ((10u * 60u + 20u) * 60u + 30u) * 100u;  // 10:20:30.00

class RetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::services();
        plat::Services s = saved_;
        s.files = &files;
        s.breaks = &breaks;
        plat::install(s);
        console = std::make_unique<fake::FakeConsole>();
        console->clock.fixedPasses = kPassesPerFourTicks;
        console->clock.passesPerHundredth = kPassesPerHundredth;
        console->clock.setTime(10, 20, 30);
        console->clock.setDate(2026, 12, 22);
        console->multitasker.advancePerYield = kHundredthsPerIdle;
        console->keyboard.pollLimit = 100000;
        conInit();
        files.setClock(&console->clock);
        fileRestart();
        runBegin();
        current = this;
        console->multitasker.onYield = &RetryTest::onYield;
    }

    void TearDown() override {
        for (FileHandle h : opened_) fileClose(h);
        current = nullptr;
        console.reset();
        plat::install(saved_);
    }

    // Puts an in-memory log file beside the fakes.
    static void installLogFile(plat::LogFileServices& logFile) {
        plat::Services s = plat::services();
        s.logFile = &logFile;
        plat::install(s);
    }

    FileHandle openThroughLayer(const std::string& path, uint8_t mode) {
        FileHandle h = fileOpen(path.c_str(), mode);
        if (h >= 0) opened_.push_back(h);
        return h;
    }
    void remember(FileHandle h) {
        if (h >= 0) opened_.push_back(h);
    }

    // A screen that shows something in every cell, a cursor and a shape, as the program leaves them.
    void paintScreen(uint8_t col = 5, uint8_t row = 7, uint16_t shape = 0x0607) {
        uint8_t* cells = console->video.cells();
        for (int i = 0; i < plat::kScreenBytes / 2; ++i) {
            cells[2 * i] = static_cast<uint8_t>('A' + i % 26);
            cells[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 7);
        }
        console->video.cursorCol = col;
        console->video.cursorRow = row;
        console->video.shape = shape;
        before_ = screen();
        beforeCol_ = col;
        beforeRow_ = row;
        beforeShape_ = shape;
    }

    Screen screen() const {
        Screen s{};
        std::memcpy(s.data(), console->video.cells(), s.size());
        return s;
    }

    // Screen, cursor position and shape exactly as paintScreen left them.
    void expectRestored() const {
        EXPECT_TRUE(screen() == before_) << "screen not restored";
        EXPECT_EQ(console->video.cursorCol, beforeCol_);
        EXPECT_EQ(console->video.cursorRow, beforeRow_);
        EXPECT_EQ(console->video.shape, beforeShape_);
        EXPECT_TRUE(console->video.guardsIntact());
    }

    uint32_t now() const { return console->clock.now(); }
    const std::vector<std::string>& windowLines() const { return console->stream.windowLines; }

    // What the idle calls saw while a window was up.
    struct Seen {
        bool any = false;
        Screen first{};                      // the screen at the first idle call
        uint32_t firstAt = 0;                // and the time then
        uint16_t firstShape = 0;             // and the cursor shape
        Screen last{};                       // the screen at the last idle call
        std::vector<std::string> countdown;  // columns 32..33 of row 20, each time they changed
    };
    Seen seen;

    static void onYield() {
        RetryTest* t = current;
        if (t == nullptr) return;
        Seen& s = t->seen;
        if (!s.any) {
            s.any = true;
            s.first = t->screen();
            s.firstAt = t->now();
            s.firstShape = t->console->video.shape;
        }
        s.last = t->screen();
        std::string digits = t->console->video.textAt(32, 20, 2);
        if (s.countdown.empty() || s.countdown.back() != digits) s.countdown.push_back(digits);
    }

    static size_t cell(int col, int row) { return static_cast<size_t>(plat::cellOffset(col, row)); }
    static std::string textIn(const Screen& s, int col, int row, int len) {
        std::string out;
        for (int c = col; c < col + len; ++c) out += static_cast<char>(s[cell(c, row)]);
        return out;
    }
    static uint8_t charIn(const Screen& s, int col, int row) { return s[cell(col, row)]; }
    static uint8_t attrIn(const Screen& s, int col, int row) { return s[cell(col, row) + 1]; }

    fake::FakeFileServices files;
    fake::FakeBreaks breaks;
    std::unique_ptr<fake::FakeConsole> console;
    static inline RetryTest* current = nullptr;

    Screen before_{};
    uint8_t beforeCol_ = 0, beforeRow_ = 0;
    uint16_t beforeShape_ = 0;

private:
    plat::Services saved_;
    std::vector<FileHandle> opened_;
};

}  // namespace retrytest
