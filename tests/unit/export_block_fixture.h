// Shared set-up of the tests that read the export file through the retrying layer: the retry
// fixture with an in-memory log file installed, and one block of the export file open.
#pragma once
#include <cstdint>
#include <string>

#include "fileio/file.h"
#include "platform/fake/fake_directories.h"
#include "retry_fixture.h"

namespace retrytest {

inline constexpr char kExport[] = "utimsgs.txt";
inline constexpr uint16_t kBlock = 128;

class ExportBlockTest : public RetryTest {
protected:
    void SetUp() override {
        RetryTest::SetUp();
        installLogFile(log);
        files.addFile(kExport, std::string(kBlock, 'm'));
        handle = openThroughLayer(kExport, plat::kModeReadDenyNone);
        ASSERT_GE(handle, 0);
    }

    fake::FakeLogFile log;
    FileHandle handle = -1;
    uint8_t buffer[kBlock] = {};
};

}  // namespace retrytest
