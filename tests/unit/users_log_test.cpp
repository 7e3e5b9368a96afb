// Where and why the user conversion stopped reading, as the conversion log tells it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "run/switch_run.h"
#include "users/convert.h"

namespace {

// Two 1024-byte records, users ANN and BEA.
std::string sourceFile() {
    // Name and profile are counted texts, a length byte and then the characters: 3 at offset 4
    // before the name, 1 at offset 124 before the single letter P.
    std::string file;
    for (const char* name : {"Ann", "Bea"}) {
        std::string record(1024, '\0');
        record[4] = 3;
        record.replace(5, 3, name);
        record[124] = 1;
        record[125] = 'P';
        file += record;
    }
    // Only the first record carries the record length, low byte first: 0x00 then 0x04 is 0x0400,
    // the 1024 bytes each record above is built with.
    file[12] = 0x00;
    file[13] = 0x04;
    return file;
}

class UsersLog : public LogFixture {
protected:
    // SRC must be in place before the call. The Enter key is queued first because the conversion
    // asks where to write its report.
    std::string run() {
        console.keyboard.pushKey(fake::kKeyEnter);
        switchBegin(kUsersSwitch, "SRC;DST");
        convertUsers("SRC;DST");
        switchEnd();
        return log.files["log"];
    }
};

TEST_F(UsersLog, WhyReadingStopped) {
    struct Case {
        std::string tail;
        bool failRead;
        std::string line;
    };
    // Records are numbered from 0, so a stop after both of them is reported at record 2.
    const Case cases[] = {
        {"", false, " reading stopped at record 2: end of file\n"},
        {std::string(10, 'x'), false, " reading stopped at record 2: a partial last record of 10 bytes\n"},
        {"", true, " reading stopped at record 1: read failure (Access denied, code 5)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh files and an emptied log keep one case's fault or text from deciding the next
        // case.
        files = fake::FakeFileServices{};
        log.files.clear();
        files.addFile("SRC", sourceFile() + c.tail);
        // The length field is read first, then record 0, then record 1.
        if (c.failRead) files.addFault(fake::failNth(fake::FileOp::Read, 3, fake::kErrAccessDenied));
        const std::string text = run();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // Both users share profile P, so the profile count is 1 whether one or two records were
        // read.
        const std::string summary = c.failRead ? " summary: 1 records read, 1 users converted, 0 skipped, 1 profiles"
                                               : " summary: 2 records read, 2 users converted, 0 skipped, 1 profiles";
        EXPECT_NE(text.find(summary), std::string::npos) << text;
    }
}

TEST_F(UsersLog, RecordThatCannotBeAppended) {
    files.addFile("SRC", sourceFile());
    // The sysop record goes in; the first user's record does not fit.
    fake::Fault full = fake::shortTransfer(fake::FileOp::Write, 100);
    // One write passes before the fault applies.
    full.skip = 1;
    files.addFault(full);
    const std::string text = run();
    EXPECT_NE(text.find(" record 0 \"ANN\" could not be appended\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" message: Unable to add record to (DST), aborting...\n"), std::string::npos) << text;
    // The profile is already counted although the user is not: the level is assigned while
    // mapping, before the append fails.
    EXPECT_NE(text.find(" summary: 1 records read, 0 users converted, 0 skipped, 1 profiles\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("reading stopped"), std::string::npos) << text;
}

}  // namespace
