// The fixture tools refuse what a real file cannot hold, rather than write a field over another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "run_program.h"

namespace {

TEST(Mkusers, TextLongerThanItsPlaceIsRefusedByName) {
    struct Case {
        std::string table;
        std::string err;  // "" when the file is written
    };
    const std::string name56(56, 'N');
    const Case cases[] = {
        // Bytes 12 and 13 of the first record hold the record length: 7 characters of name fit.
        {"Ann Lee|Dallas|TX\n", ""},
        {"Annabel Lee|Dallas|TX\n",
         "mkusers: line 1: userName is 11 characters long; its place holds 7 in the first record\n"},
        {"Ann\n" + name56 + "|" + std::string(30, 'C') + "|TX|" + std::string(14, 'P') + "\n", ""},
        {"Ann\n" + name56 + "N\n", "mkusers: line 2: userName is 57 characters long; its place holds 56\n"},
        {"Ann\nBob|" + std::string(31, 'C') + "\n",
         "mkusers: line 2: city is 31 characters long; its place holds 30\n"},
        {"Ann\nBob|||" + std::string(15, 'P') + "\n",
         "mkusers: line 2: password is 15 characters long; its place holds 14\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        testhost::ScratchDir dir;
        testhost::writeFile(dir / "table", c.table);
        const testhost::RunResult run =
            testhost::runProgram(std::string(ZANTEX_TOOLS_DIR) + "/mkusers", {dir / "table", dir / "USERS"});
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exitCode, c.err.empty() ? 0 : 2);
        if (!c.err.empty()) continue;
        const std::string file = testhost::readFile(dir / "USERS");
        ASSERT_GE(file.size(), 1024u);
        EXPECT_EQ(file.substr(5, 3), "Ann");
        EXPECT_EQ(file.substr(12, 2), std::string("\x00\x04", 2)) << "the record length, 1024";
    }
}

}  // namespace
