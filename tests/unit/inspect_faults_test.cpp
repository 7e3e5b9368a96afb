// zantex-inspect on the fake platform when the file cannot be read to its end: whatever was
// read is shown, the failed read is an error, and nothing waits or crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/checks/checks.h"
#include "fuzz/checks/scenario.h"
#include "platform/fake/fake_keyboard.h"

namespace {

// A base of a header and n two-block messages, as the conversion writes them.
std::vector<uint8_t> baseOf(int n) {
    std::vector<uint8_t> base(128, ' ');
    for (int i = 0; i < 16; ++i) base[static_cast<size_t>(i)] = 0;
    for (int k = 1; k <= n; ++k) {
        std::vector<uint8_t> message(256, ' ');
        message[9] = 2;
        message[1] = 0;
        message[4] = 0x81;  // the number 1
        for (int i = 0; i < 16; ++i) message[10 + static_cast<size_t>(i)] = static_cast<uint8_t>("03-14-9209:15   "[i]);
        message[52] = '0', message[53] = '0', message[54] = ':', message[55] = '0', message[56] = '0';
        message[120] = 0xE1;
        for (int i = 122; i < 128; ++i) message[static_cast<size_t>(i)] = 0;
        message[128] = 'H', message[129] = 'i', message[130] = 0xE3;
        base.insert(base.end(), message.begin(), message.end());
    }
    return base;
}

TEST(InspectFaults, AReadThatFailsIsAnErrorAfterWhatWasRead) {
    struct Case {
        const char* kind;
        std::vector<uint8_t> bytes;
        const char* finding;
    };
    std::string exportText;
    for (int i = 0; i < 600; ++i)
        exportText += "All\r\nAnn\r\nHi\r\n1\r\n0\r\n03-14-92\r\n09:15\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nHello\r\n\xFF\r\n";
    const Case cases[] = {
        {"cvnmsgs", baseOf(400), "error: file, byte 65536: a read failed (code 5)"},
        {"cvnusers", std::vector<uint8_t>(400 * 300, 'N'), "error: file, byte 65536: a read failed (code 5)"},
        // The export's own line reader asks through its error window, which a key closes.
        {"wcexport", std::vector<uint8_t>(exportText.begin(), exportText.end()), "error: record 31, byte 2040: a read failed at field line 2 (byte 2048)"},
    };
    for (const Case& c : cases) {
        fuzzcheck::Scenario run;
        run.files.addFile("FILE", c.bytes);
        run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);
        fake::Fault fault = fake::failNth(fake::FileOp::Read, 2, fake::kErrAccessDenied);
        fault.times = fake::kForever;
        run.files.addFault(fault);
        const fuzzcheck::InspectRun listing = fuzzcheck::inspect({"--check", c.kind, "FILE"});
        EXPECT_EQ(listing.exitCode, 1) << c.kind << "\n" << listing.out;
        EXPECT_NE(listing.out.find(c.finding), std::string::npos) << c.kind << "\n" << listing.out;
        EXPECT_EQ(run.files.openHandleCount(), 0) << c.kind;
    }
}

// --verify waits on nobody: a read of the source that fails is given up at once, without the
// error window, and says so.
TEST(InspectFaults, VerifyGivesUpAFailedReadAtOnce) {
    std::string exportText;
    for (int i = 0; i < 600; ++i)
        exportText += "All\r\nAnn\r\nHi\r\n1\r\n0\r\n03-14-92\r\n09:15\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nHello\r\n\xFF\r\n";
    fuzzcheck::Scenario run;
    run.files.addFile("SOURCE", std::vector<uint8_t>(exportText.begin(), exportText.end()));
    run.files.addFile("TARGET", baseOf(600));
    run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);
    // The first read is the target's header block; the source's second fill fails.
    fake::Fault fault = fake::failNth(fake::FileOp::Read, 4, fake::kErrAccessDenied);
    fault.times = fake::kForever;
    run.files.addFault(fault);
    const fuzzcheck::InspectRun verify = fuzzcheck::inspect({"--verify", "wcexport", "SOURCE", "TARGET"});
    EXPECT_EQ(verify.exitCode, 2) << verify.out;
    EXPECT_EQ(verify.err.rfind("zantex-inspect: SOURCE: a read failed: ", 0), 0u) << verify.err;
    EXPECT_TRUE(run.fakeConsole->keyboard.taken.empty());
    EXPECT_EQ(run.files.openHandleCount(), 0);
}

}  // namespace
