// DOS-style paths (ZANTEX_DRIVES) and the conversion log (ZANTEX_LOG), end to end: the real
// program in plain mode on a fixture tree with mixed-case names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::exists;
using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;
using testhost::runZantex;
using testhost::ScratchDir;
using testhost::writeFile;

using testhost::kBanner;

// Five user lines, numbered 0 to 4 in the conversion log. Blank and \x00 names are the two skipped
// records; the other three become users. Carol overruns several widths: her city and state join as
// 30 + 2 + 2 = 34 characters against 24, and her 14-character password is cut to 12. SYSOP and
// sysop must share security level 1, so the names are compared without regard to case and only two
// profiles result.
const char kUsers[] =
    "Ann Lee|Dallas|TX|Secret1|(214)555-0101|(214)555-0102|SYSOP|1992-01-01|08:15:00\n"
    "   |Houston|TX|nopass1\n"
    "\\x00Bob|Austin|TX|nopass2\n"
    "Carol Jones|Llanfairpwllgwyngyllgogerychwy|UK|averyverylong1|1|2|GUEST||||||||||||"
    "a text of thirty characters, \n"
    "!345=28\n"  // a damaged length byte: text1 claims 40 characters, into text2's place
    "dave kim|Seattle|WA|kimchi|1|2|sysop\n";

// Reports the WCHOME it got and leaves the export fixture behind, as the DOS tool would.
const char kTool[] =
    "#!/bin/sh\n"
    "printf '%s' \"$WCHOME\" > \"$SEEN_WCHOME\"\n"
    "cp \"$EXPORT_FIXTURE\" utimsgs.txt\n";

// Builds the eleven lines that open an export record, each ended by CR LF, with line1 first, the
// message number fourth and "TEXT:" last. The caller appends the text lines and then kEnd; kEnd
// straight after this makes a record without text.
std::string fields(const std::string& line1, int number) {
    const std::string lines[] = {line1, "Sysop", "Subject", std::to_string(number), "0", "01-02-93", "10:00", "PUBLIC",
                                 "N",   "N",     "TEXT:"};
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

const std::string kEnd = "\xFF\r\n";

// Each test gets its own tree, so target names can be reused between tests. The tree needs a
// case-sensitive file system: c/Dup and c/dup exist side by side, which makes C:\DUP ambiguous.
class Conveniences : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch.path();
        // mkdir makes one level at a time, so "c" has to come before the folders inside it.
        for (const char* d : {"c", "c/Wc30", "c/CVN", "c/Dup", "c/dup", "bin"})
            ASSERT_EQ(::mkdir(path(d).c_str(), 0755), 0) << d;
        writeFile(path("c/Wc30/users.txt"), kUsers);
        // --tail 100 leaves 100 bytes behind the five whole records, the partial record that the
        // log test expects reading to stop at.
        ASSERT_TRUE(testhost::runTool("mkusers", "--tail 100 " + testhost::shellQuote(path("c/Wc30/users.txt")) + " " +
                                                     testhost::shellQuote(path("c/Wc30/Users.dat"))));
        writeFile(path("bin/UTIEXPRT"), kTool);
        ASSERT_EQ(::chmod(path("bin/UTIEXPRT").c_str(), 0755), 0);

        // Record 1: a long field line; 2: a long text line; 3: a text too long for a message;
        // 4: no text, which ends the records, so 5 is never read.
        exportData = fields(std::string(140, 'A'), 1) + "hello\r\n" + kEnd;
        // 300 characters break into 127 + 127 + 46, which are two splits. With one byte for each
        // of the three line ends that is 303 text bytes, or three 128-byte blocks behind the
        // message's header block.
        exportData += fields("Two", 2) + std::string(300, 'b') + "\r\n" + kEnd;
        exportData += fields("Three", 3);
        // 260 lines of 126 characters and a line end take 33020 bytes. A message holds 254 text
        // blocks, 32512 bytes, which is exactly 256 of these lines, so four lines (508 bytes) are
        // left out.
        for (int i = 0; i < 260; ++i) exportData += std::string(126, 'c') + "\r\n";
        exportData += kEnd;
        // The offset just behind record 3, where the last record that becomes a message ends.
        recordsEnd = exportData.size();
        exportData += fields("Four", 4) + kEnd;
        // Reading stops later than the records end: record 4 has to be read through its end mark
        // before it is known to have no text.
        readingStop = exportData.size();
        exportData += fields("Five", 5) + "not read\r\n" + kEnd;
        writeFile(path("export.txt"), exportData);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs the program in the scratch folder with the fixture's tool first on PATH, and hands that
    // tool its two file names through the environment. A refused conversion also exits with 0, so
    // the check holds for each run here. It is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        RunOptions options;
        options.input = "\n";  // no report
        options.workDir = dir;
        options.pathPrepend = {path("bin")};
        options.environment = env;
        options.environment.push_back("SEEN_WCHOME=" + path("wchome.seen"));
        options.environment.push_back("EXPORT_FIXTURE=" + path("export.txt"));
        RunResult result = runZantex(args, options);
        EXPECT_EQ(result.exitCode, 0);
        return result;
    }

    // D: is mapped to a folder that SetUp does not make, so a path on D: has a mapping but nothing
    // behind it.
    std::string drives() const { return "ZANTEX_DRIVES=C=" + path("c") + ";D=" + path("nowhere"); }

    ScratchDir scratch;
    std::string dir;
    std::string exportData;
    size_t recordsEnd = 0;
    size_t readingStop = 0;
};

// Converts the same sources twice, through DOS paths in mixed case and through host paths, into
// different new names in one folder, then compares the results byte by byte.
TEST_F(Conveniences, DosPathsConvertTheSameBytesAsHostPaths) {
    const RunResult dos =
        run({"/USERS;c:\\WC30\\users.DAT;C:\\cvn\\NewUsers", "/MSGS;c:\\wc30;1;C:\\Cvn\\Msgs"}, {drives()});
    // Has to be checked before the host run, whose tool overwrites the same file.
    EXPECT_EQ(readFile(path("wchome.seen")), "c:\\wc30");  // the tool is a DOS program
    const RunResult host = run({"/USERS;c/Wc30/Users.dat;c/CVN/users2", "/MSGS;c/Wc30;1;c/CVN/msgs2"}, {});
    EXPECT_EQ(readFile(path("wchome.seen")), "c/Wc30");
    EXPECT_EQ(dos.out, host.out);
    EXPECT_EQ(dos.err, testhost::kDefaultPasswordWarning);
    // New names are created as typed, in the folder found for the names before them.
    ASSERT_TRUE(exists(path("c/CVN/NewUsers")));
    ASSERT_TRUE(exists(path("c/CVN/Msgs")));
    EXPECT_EQ(readFile(path("c/CVN/NewUsers")), readFile(path("c/CVN/users2")));
    EXPECT_EQ(readFile(path("c/CVN/Msgs")), readFile(path("c/CVN/msgs2")));
    EXPECT_EQ(readFile(path("c/CVN/NewUsers")).size(), 4u * 400u);
}

TEST_F(Conveniences, MissingAmbiguousAndUnmappedPaths) {
    // On the host a backslash is an ordinary character, so this is one file in the scratch folder
    // whose whole name is D:\ASIS.
    writeFile(path("D:\\ASIS"), readFile(path("c/Wc30/Users.dat")));
    struct Case {
        std::string argument;
        std::string printed;
    };
    const Case cases[] = {
        {"/USERS;C:\\WC30\\NOPE.DAT;C:\\CVN\\U1", "(C:\\WC30\\NOPE.DAT) doesn't exist, conversion aborted...\n"},
        {"/USERS;C:\\NOPE\\USERS.DAT;C:\\CVN\\U1", "(C:\\NOPE\\USERS.DAT) doesn't exist, conversion aborted...\n"},
        {"/USERS;C:\\DUP\\X;C:\\CVN\\U1", "(C:\\DUP\\X) doesn't exist, conversion aborted...\n"},
        {"/USERS;C:\\WC30\\USERS.DAT;C:\\dup\\U1", "(C:\\dup\\U1) doesn't exist, conversion aborted...\n"},
        {"/USERS;C:\\WC30\\USERS.DAT;c:\\wc30\\USERS.dat",
         "(c:\\wc30\\USERS.dat) already exists, conversion aborted...\n"},
        {"/MSGS;C:\\NOHOME;1;C:\\CVN\\M1", "(C:\\NOHOME) doesn't exist, conversion aborted...\n"},
        {"/MSGS;C:\\DUP;1;C:\\CVN\\M1", "(C:\\DUP) doesn't exist, conversion aborted...\n"},
        {"/MSGS;C:\\WC30;1;C:\\DUP", "(C:\\DUP) doesn't exist, conversion aborted...\n"},
        {"/MSGS;C:\\WC30;1;C:\\cvn", "(C:\\cvn) already exists, conversion aborted...\n"},
        // Unmapped, or not a drive at all: used as they stand.
        {"/USERS;E:\\ASIS;out", "(E:\\ASIS) doesn't exist, conversion aborted...\n"},
        {"/USERS;D:\\ASIS;out", "(D:\\ASIS) doesn't exist, conversion aborted...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const RunResult result = run({c.argument}, {drives()});
        // An exact comparison: nothing but the refusal may follow the banner, so no conversion has
        // begun.
        EXPECT_EQ(result.out, kBanner + c.printed);
    }
    EXPECT_FALSE(exists(path("c/NOHOME")));
    EXPECT_FALSE(exists(path("c/CVN/U1")));
    EXPECT_FALSE(exists(path("out")));

    // D: is mapped to a missing folder above; unmapped, the file named "D:\ASIS" is found.
    const RunResult asIs = run({"/USERS;D:\\ASIS;out"}, {"ZANTEX_DRIVES=C=" + path("c")});
    EXPECT_NE(asIs.out.find("Finished!"), std::string::npos) << asIs.out;
    EXPECT_EQ(readFile(path("out")).size(), 4u * 400u);
}

bool has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

TEST_F(Conveniences, LogAccountsForEveryRecord) {
    writeFile(path("conv.log"), "an earlier run\n");
    const std::vector<std::string> args = {"/USERS;c:\\wc30\\users.dat;C:\\CVN\\USERS",
                                           "/MSGS;C:\\WC30;1;C:\\CVN\\MSGS", "/USERS;C:\\WC30\\GONE;x"};
    const RunResult logged = run(args, {drives(), "ZANTEX_LOG=" + path("conv.log")});
    const std::string log = readFile(path("conv.log"));
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    ASSERT_EQ(log.rfind("an earlier run\n", 0), 0u) << "never truncated";
    SCOPED_TRACE(log);

    // Every line has the date and time in front, and no password is in it.
    size_t start = std::string("an earlier run\n").size();
    int lines = 0;
    while (start < log.size()) {
        const size_t end = log.find('\n', start);
        // This must stop the test: npos + 1 wraps to 0, and the loop would start again from the
        // top without end.
        ASSERT_NE(end, std::string::npos);
        const std::string line = log.substr(start, end - start);
        EXPECT_TRUE(line.size() > 20 && line[4] == '-' && line[7] == '-' && line[10] == ' ' && line[13] == ':' &&
                    line[16] == ':' && line[19] == ' ')
            << line;
        start = end + 1;
        ++lines;
    }
    // Keeps the line checks from passing on a log that is almost empty.
    EXPECT_GT(lines, 20);
    // Covers the skipped records' passwords as well. "averyvery" is only the beginning of Carol's,
    // so the value cut to 12 characters would be found too.
    for (const char* secret : {"Secret1", "SECRET1", "nopass", "NOPASS", "averyvery", "AVERYVERY", "KIMCHI"})
        EXPECT_FALSE(has(log, secret)) << secret;

    // /USERS: header, every record with its outcome, the cut fields, the stop, levels, summary.
    EXPECT_TRUE(has(log, "/USERS parameters \"c:\\wc30\\users.dat;C:\\CVN\\USERS\", source \"c:\\wc30\\users.dat\" = " +
                             path("c/Wc30/Users.dat") + ", target \"C:\\CVN\\USERS\" = " + path("c/CVN/USERS") + "\n"));
    EXPECT_TRUE(has(log, " record 0 \"ANN LEE\" -> target record 1, security level 1\n"));
    EXPECT_TRUE(has(log, " record 1 \"\" skipped: blank name\n"));
    EXPECT_TRUE(has(log, " record 2 \"\" skipped: zero first byte\n"));
    EXPECT_TRUE(has(log, " record 3 \"CAROL JONES\" -> target record 2, security level 2\n"));
    EXPECT_TRUE(has(log, " record 3 field password: cut to its width 12\n"));
    EXPECT_TRUE(has(log, " record 3 field text1: length 40, cut to its width 30\n"));
    EXPECT_TRUE(has(log, " record 3 field city: length 34 (city, state), cut to its width 24\n"));
    EXPECT_TRUE(has(log, " record 4 \"DAVE KIM\" -> target record 3, security level 1\n"));
    EXPECT_TRUE(has(log, " reading stopped at record 5: a partial last record of 100 bytes\n"));
    EXPECT_TRUE(has(log, " level 1: profile \"SYSOP\"\n"));
    EXPECT_TRUE(has(log, " level 2: profile \"GUEST\"\n"));
    EXPECT_TRUE(has(log, " summary: 5 records read, 3 users converted, 2 skipped, 2 profiles\n"));
    EXPECT_EQ(readFile(path("c/CVN/USERS")).size(), (1u + 3u) * 400u);  // the sysop record and the users

    // /MSGS: the tool, every message, the splits and cuts, where the records ended and why.
    EXPECT_TRUE(has(log, " export tool: WCHOME=C:\\WC30, command line \"UTIEXPRT 1 0 utimsgs.txt\", exit status 0\n"));
    EXPECT_TRUE(has(log, " record 1 field line 1: 140 characters, cut to 126\n"));
    EXPECT_TRUE(has(log, " record 1: message 1 written, 2 blocks, 6 text bytes\n"));
    EXPECT_TRUE(has(log, " record 2: long text line split after 127 characters\n"));
    EXPECT_TRUE(has(log, " record 2: message 2 written, 4 blocks, 303 text bytes\n"));
    EXPECT_TRUE(has(log, " record 3: text cut to fit, 32512 bytes kept, 508 bytes of lines left out\n"));
    EXPECT_TRUE(has(log, " record 3: message 3 written, 255 blocks, 32512 text bytes\n"));
    EXPECT_TRUE(has(log, " records ended at byte " + std::to_string(recordsEnd) +
                             " of the export file, at record 4: a record without text (reading stopped at byte " +
                             std::to_string(readingStop) + ")\n"));
    EXPECT_TRUE(has(log, " header counts stored: highest message 3, lowest message 1, message count 3\n"));
    EXPECT_TRUE(has(log, " summary: 3 messages written, 2 long lines split, 1 field lines cut, 1 texts cut\n"));
    // One header block for the base, then the three messages with 2, 4 and 255 blocks: 262 blocks
    // of 128 bytes.
    EXPECT_EQ(readFile(path("c/CVN/MSGS")).size(), 128u * (1 + 2 + 4 + 255));

    // The refusal, as printed.
    EXPECT_TRUE(has(log, " message: (C:\\WC30\\GONE) doesn't exist, conversion aborted...\n"));

    // The log changes nothing that is printed or written.
    const std::vector<std::string> plainArgs = {"/USERS;c:\\wc30\\users.dat;C:\\CVN\\USERS2",
                                                "/MSGS;C:\\WC30;1;C:\\CVN\\MSGS2", "/USERS;C:\\WC30\\GONE;x"};
    // The same conversions without ZANTEX_LOG. The targets need new names because existing ones
    // are refused; the output can still be equal, since a successful conversion does not print its
    // target.
    const RunResult plain = run(plainArgs, {drives()});
    EXPECT_EQ(plain.out, logged.out);
    EXPECT_EQ(logged.err, testhost::kDefaultPasswordWarning);
    EXPECT_EQ(readFile(path("c/CVN/USERS2")), readFile(path("c/CVN/USERS")));
    EXPECT_EQ(readFile(path("c/CVN/MSGS2")), readFile(path("c/CVN/MSGS")));
}

TEST_F(Conveniences, UnwritableLogLeavesTheConversionAlone) {
    const std::vector<std::string> args = {"/USERS;c/Wc30/Users.dat;u1", "/MSGS;c/Wc30;1;m1"};
    const RunResult plain = run(args, {});
    // Moves the first results aside. The second run uses the same arguments and would otherwise
    // refuse both targets as already existing.
    for (const std::string file : {"u1", "m1"})
        ASSERT_EQ(::rename(path(file).c_str(), path(file + ".plain").c_str()), 0);
    // A folder where the log file should be: it cannot be opened, by root either.
    const RunResult logged = run(args, {"ZANTEX_LOG=" + path("c")});
    EXPECT_EQ(logged.out, plain.out);
    EXPECT_EQ(readFile(path("u1")), readFile(path("u1.plain")));
    EXPECT_EQ(readFile(path("m1")), readFile(path("m1.plain")));
    EXPECT_EQ(logged.err, testhost::kDefaultPasswordWarning + "zantex: conversion log (" + path("c") +
                              ") cannot be written; going on without it\n");
}

}  // namespace
