// Shared set-up of the conversion log's tests: in-memory files and log file under a fake
// console, the log turned on and written to "log" in the fake log file.
#pragma once
#include <gtest/gtest.h>

#include "fileio/file.h"
#include "platform/fake/fake_directories.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"
#include "run/convlog.h"
#include "run/switch_run.h"
#include "tests/support/fake_console.h"

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Services s = plat::services();
        s.files = &files;
        s.logFile = &log;
        plat::install(s);
        fileRestart();
        convlogSet("log");
    }
    // The console puts the services from before the test back when it goes.
    void TearDown() override { convlogSet(nullptr); }

    fake::FakeConsole console;
    fake::FakeFileServices files;
    fake::FakeLogFile log;
};
