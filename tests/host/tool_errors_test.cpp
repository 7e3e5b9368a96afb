// A child's standard error passes through to ours as it was written, and its last line that holds
// more than blanks is kept for the line that tells how the child ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/posix_process.h"
#include "run_program.h"

namespace {

TEST(ToolErrors, PassedOnWithTheLastLineKept) {
    struct Case {
        const char* command;
        std::string passed;  // what reaches our standard error
        std::string last;
    };
    const std::string longLine(600, 'x');
    const Case cases[] = {
        {"echo first >&2; echo 'UTIEXPRT: the reason' >&2; exit 3", "first\nUTIEXPRT: the reason\n",
         "UTIEXPRT: the reason"},
        {"printf '  the reason  \\r\\n\\n   \\n' >&2", "  the reason  \r\n\n   \n", "the reason"},
        {"printf 'done\\nno line end' >&2", "done\nno line end", "no line end"},
        {"echo only on standard output", "", ""},
        {"printf '%600s\\n' '' | tr ' ' x >&2", longLine + "\n", longLine.substr(0, 512)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        testhost::ScratchDir dir;
        const std::string captured = dir / "stderr";
        const int saved = dup(STDERR_FILENO);
        const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        dup2(file, STDERR_FILENO);
        close(file);
        host::PosixProcess process;
        const int status = process.run(c.command);
        dup2(saved, STDERR_FILENO);
        close(saved);
        EXPECT_EQ(status, std::string(c.command).find("exit 3") != std::string::npos ? 3 : 0);
        EXPECT_EQ(testhost::readFile(captured), c.passed);
        EXPECT_EQ(process.lastErrorLine(), c.last);
    }
}

}  // namespace
