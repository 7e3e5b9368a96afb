// zantex-inspect on the fake platform when the file cannot be opened or read to its end: what
// was read is shown, the host's reason goes to standard error with exit status 2, and nothing
// waits, asks or crashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/checks/checks.h"
#include "fuzz/checks/json_check.h"
#include "fuzz/checks/scenario.h"

namespace {

// A base of a header and n two-block messages, as the conversion writes them.
std::vector<uint8_t> baseOf(int n) {
    std::vector<uint8_t> base(128, ' ');
    for (int i = 0; i < 16; ++i) base[static_cast<size_t>(i)] = 0;
    for (int k = 1; k <= n; ++k) {
        std::vector<uint8_t> message(256, ' ');
        message[9] = 2;
        for (const size_t zero : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 48u, 49u, 50u, 51u}) message[zero] = 0;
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

TEST(InspectFaults, AnOpenOrReadThatFailsEndsTheLookWithTheHostsReason) {
    struct Case {
        const char* kind;
        std::vector<uint8_t> bytes;
        fake::FileOp op;
        int nth;             // the failing call of op, from 1
        const char* listed;  // a line the listing shows before the failure ("" none)
    };
    std::string exportText;
    for (int i = 0; i < 600; ++i)
        exportText +=
            "All\r\nAnn\r\nHi\r\n1\r\n0\r\n03-14-92\r\n09:15\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nHello\r\n\xFF\r\n";
    const std::vector<uint8_t> exportBytes(exportText.begin(), exportText.end());
    const std::vector<uint8_t> users(400 * 300, 'N');
    const Case cases[] = {
        // The first read of a file looks at its kind, so the second is the first past 64 KiB;
        // the export's line reader reads in 2 KiB after that look.
        {"cvnmsgs", baseOf(400), fake::FileOp::Read, 2, "          1"},
        {"cvnusers", users, fake::FileOp::Read, 2, "       0 NNN"},
        {"wcexport", exportBytes, fake::FileOp::Read, 3, "      30           1   All"},
        {"wcusers", users, fake::FileOp::Open, 1, ""},
        {"cvnmsgs", baseOf(1), fake::FileOp::Open, 1, ""},
        // The look at the kind opens the export file, then its line reader does.
        {"wcexport", exportBytes, fake::FileOp::Open, 2, ""},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"--check", "--json", ""}) {
            fuzzcheck::Scenario run;
            run.files.addFile("FILE", c.bytes);
            fake::Fault fault = fake::failNth(c.op, c.nth, fake::kErrAccessDenied);
            fault.times = fake::kForever;
            fault.reason = "Input/output error";
            run.files.addFault(fault);
            std::vector<std::string> arguments{c.kind, "FILE"};
            if (mode[0] != '\0') arguments.insert(arguments.begin(), mode);
            const fuzzcheck::InspectRun look = fuzzcheck::inspect(arguments);
            const std::string what = std::string(c.kind) + " " + mode + "\n" +
                                     look.out.substr(look.out.size() > 600 ? look.out.size() - 600 : 0);
            EXPECT_EQ(look.exitCode, 2) << what;
            // The last line of standard error (in JSON Lines, the findings come before it).
            const std::string reason = "zantex-inspect: FILE: Input/output error\n";
            ASSERT_GE(look.err.size(), reason.size()) << what;
            EXPECT_EQ(look.err.substr(look.err.size() - reason.size()), reason) << what;
            EXPECT_TRUE(look.err.size() == reason.size() || look.err[look.err.size() - reason.size() - 1] == '\n');
            // A file read in part gets no counts, and the failure is no finding of the file.
            EXPECT_EQ(look.out.find(" notes\n"), std::string::npos) << what;
            EXPECT_EQ(look.out.find("read"), std::string::npos) << what;
            if (mode[0] == '\0' && c.listed[0] != '\0') {
                EXPECT_NE(look.out.find(std::string("\n") + c.listed), std::string::npos) << what;
            }
            // JSON Lines stay JSON Lines up to where the reading stopped.
            if (std::string(mode) == "--json") {
                for (size_t start = 0, end; (end = look.out.find('\n', start)) != std::string::npos; start = end + 1)
                    EXPECT_TRUE(fuzzcheck::isJsonObject(look.out.substr(start, end - start))) << what;
            }
            EXPECT_EQ(run.files.openHandleCount(), 0) << what;
            EXPECT_EQ(run.console(), "") << what;  // no error window
        }
    }
}

// --verify waits on nobody: a read of the source that fails is given up at once, without the
// error window, and says so.
TEST(InspectFaults, VerifyGivesUpAFailedReadAtOnce) {
    std::string exportText;
    for (int i = 0; i < 600; ++i)
        exportText +=
            "All\r\nAnn\r\nHi\r\n1\r\n0\r\n03-14-92\r\n09:15\r\nPUBLIC\r\nN\r\nN\r\nTEXT:\r\nHello\r\n\xFF\r\n";
    fuzzcheck::Scenario run;
    run.files.addFile("SOURCE", std::vector<uint8_t>(exportText.begin(), exportText.end()));
    run.files.addFile("TARGET", baseOf(600));
    run.fakeConsole->keyboard.pushKey(fake::kKeyEnter);
    // The first read is the target's header block; the source's second fill fails.
    fake::Fault fault = fake::failNth(fake::FileOp::Read, 4, fake::kErrAccessDenied);
    fault.times = fake::kForever;
    fault.reason = "Input/output error";
    run.files.addFault(fault);
    const fuzzcheck::InspectRun verify = fuzzcheck::inspect({"--verify", "wcexport", "SOURCE", "TARGET"});
    EXPECT_EQ(verify.exitCode, 2) << verify.out;
    // The host's reason, as a look at one file gives it.
    EXPECT_EQ(verify.err, "zantex-inspect: SOURCE: Input/output error\n");
    EXPECT_TRUE(run.fakeConsole->keyboard.taken.empty());
    EXPECT_EQ(run.files.openHandleCount(), 0);
}

}  // namespace
