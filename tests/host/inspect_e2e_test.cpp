// zantex-inspect end to end: the real binary over fixtures written by tools/mkusers and
// tools/mkexport and over what the real conversions make of them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::readFile;
using testhost::writeFile;

// name|city|state|password|phone1|phone2|profile|date1|time1|date2|date3|number1|number2|number3|byte2|kb1|kb2|kb3|text1|text2
const char* const kUserTable =
    "Ann "
    "Lee|Dallas|TX|secret|(214)555-0101|(214)555-0102|NORMAL|1992-01-01|08:15:00|1993-06-30|1993-07-01|12|3|4|23|1500|"
    "250|40|Board sysop|Since 1988\n"
    "A Name Longer Than "
    "Twenty-Five|Llanfairpwllgwyngyllgogerychwy|UK|averylongpass1|(044)555-0130|(044)555-0131|SYSOP|1993-02-28|23:59:"
    "59|1993-03-01|1993-03-02|1|0|0|10|0|0|0|short|\n"
    "|Houston|TX|nopass|(713)555-0120|(713)555-0121|NORMAL|1992-04-01|10:00:00|1993-01-01|1993-01-01|0|0|0|23|0|0|0||\n"
    "\\x00Zed|Austin|TX|zed|(512)555-0110|(512)555-0111|GUEST|1992-03-15|19:45:30|1993-06-29|1993-06-29|5|0|1|23|120|"
    "10|0||\n"
    "Dave "
    "Kim|Seattle|WA|kimchi|(206)555-0140|(206)555-0141|normal|1991-12-31|00:00:00|1993-05-05|1993-05-06|40|2|2|23|2048|"
    "512|64||\n"
    "Erin "
    "Walsh|Portland|OR|rosebud|(503)555-0150|(503)555-0151|GUEST|1992-02-29|12:34:56|1993-06-01|1993-06-02|7|1|0|23|"
    "300|30|3|Night owl|\n";

// Record 1 is private, with a 38-character subject and a text line of 200 x; record 2 has a To of
// 130 characters; record 3 holds the byte 0x82 and a control character. The message numbers run 7,
// 5, 9, so the highest is not the first and a check notes that 5 does not increase. Tests rely on
// the sizes: record 2 starts at byte 317 and record 3 at 513, so a change of length in an earlier
// record moves the offsets they expect.
const char* const kExportDescription =
    "message\n"
    "text1: All\ntext2: Ann Lee\ntext3: A subject much longer than twenty-five\n"
    "number: 7\nsecond: 3\ndate: 03-14-92\ntime: 09:15\nstatus: PRIVATE\nflag: Y\necho: Y\n"
    "text\nShort line.\n\\{200}x\n.end\n"
    "message\n"
    "text1: \\{130}T\ntext2: Bob\ntext3: Hi\n"
    "number: 5\nsecond: 0\ndate: 03-15-92\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\n"
    "text\nHello.\n.end\n"
    "message\n"
    "text1: Sysop\ntext2: All\ntext3: Caf\\x82 news\n"
    "number: 9\nsecond: 0\ndate: 03-16-92\ntime: 23:59\nstatus: PUBLIC\nflag: N\necho: N\n"
    "text\nSay \"hi\" \\\\ bye\\x01\n.end\n";

// getline drops the newline, so a text that ends in one gives no empty last line, and an empty
// text gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A listing's lines with every finding that was broken over lines (its rest indented by four
// spaces) put together again.
std::vector<std::string> unwrappedLines(const std::string& listing) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(listing)) {
        // Exactly four spaces mark a continuation. A record's changes start with nine spaces, the
        // rows here with seven and the totals with two, so the fifth character tells them apart.
        // Taking the rest from position 3 keeps one of the four spaces as the gap between the
        // joined words.
        if (!lines.empty() && line.size() > 4 && line.rfind("    ", 0) == 0 && line[4] != ' ')
            lines.back() += line.substr(3);
        else
            lines.push_back(line);
    }
    return lines;
}

// The bytes of a fixed text field without its trailing spaces.
std::string fieldText(const std::string& file, size_t offset, size_t width) {
    std::string field = file.substr(offset, width);
    // For a field of spaces alone the search gives npos, and npos + 1 is 0, so the whole field is
    // erased and the result is empty.
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
}

// One target to hold against a source, with the verdict it must get. The name appears in failure
// messages alone; the program sees the bytes as the file TARGET.
struct VerifyCase {
    const char* name;
    std::string target;  // the target's bytes
    int exitCode;
    std::string expected;  // standard output
};

// Tests write sources into the scratch directory, run the real conversions over them where a
// target is needed, and compare what the inspector prints. The two convert functions hand back the
// conversion log, so that a preview can be held against what really happened. Tests that need
// special environment settings build their own options instead of calling inspect().
class Inspect : public testhost::HostFixture {
protected:
    testhost::RunResult inspect(const std::vector<std::string>& arguments) {
        testhost::RunOptions options;
        // With the scratch directory as working folder a bare name such as WCUSERS is found, and
        // messages repeat that name as typed, so expected texts need no temporary path.
        options.workDir = scratch.path();
        return testhost::runProgram(ZANTEX_INSPECT_BINARY, arguments, options);
    }
    // A listing that succeeds: its standard output.
    std::string listing(const std::string& kind, const std::string& file) {
        const testhost::RunResult run = inspect({kind, file});
        // An expectation does not end the test, so the output is still returned and the caller's
        // comparison shows it too.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    }

    // The real conversions, with the conversion log on: users into CUSERS, the export into CMSGS.
    std::string convertUsers(const std::string& source) {
        // The target name is fixed, and a target that already exists makes the conversion stop
        // while still exiting with 0. A test that converts twice therefore removes CUSERS in
        // between, or it would go on reading the first result.
        testhost::RunOptions options;
        options.workDir = scratch.path();
        // Answers the prompt for a report that comes after the users are converted.
        options.input = "NUL\n";
        options.environment = {"ZANTEX_LOG=" + path("users.log")};
        const testhost::RunResult run = testhost::runZantex({"/USERS;" + source + ";CUSERS"}, options);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return readFile(path("users.log"));
    }
    // Works from the description exportName.desc, not from an export file: makeExport() leaves one
    // behind, and a test that does not call it writes the .desc itself. Each call rewrites
    // conf1.txt for conference 1 of the home wc, and a CMSGS from an earlier call has to be
    // removed first.
    std::string convertExport(const std::string& exportName) {
        std::filesystem::create_directories(path("wc/export"));
        tool("mkexport", testhost::shellQuote(path(exportName + ".desc")) + " " +
                             testhost::shellQuote(path("wc/export/conf1.txt")));
        testhost::RunOptions options;
        options.environment = {"ZANTEX_LOG=" + path("msgs.log")};
        const testhost::RunResult run = testhost::runZantex({"/MSGS;wc;1;CMSGS"}, inScratch(options));
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        return readFile(path("msgs.log"));
    }

    // --verify of each case's target against source: its exit status and its whole output.
    void expectVerdicts(const char* kind, const std::string& source, const std::vector<VerifyCase>& cases) {
        for (const VerifyCase& c : cases) {
            // Each case overwrites the same TARGET in full, so the cases do not depend on their
            // order.
            writeFile(path("TARGET"), c.target);
            const testhost::RunResult run = inspect({"--verify", kind, source, "TARGET"});
            EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
            EXPECT_EQ(run.out, c.expected) << c.name;
            // The kind is given, so nothing is said on standard error; a kind that the program has
            // to find is named there.
            EXPECT_EQ(run.err, "") << c.name;
        }
    }

    // jq's answer to filter over file, one value a line.
    std::string jq(const std::string& filter, const std::string& json) {
        writeFile(path("in.json"), json);
        // The filter stands between single quotes in a shell command, so it must not hold one
        // itself. The answer comes back through a file because system() returns a status and no
        // output. With -r strings are printed bare, without JSON quotes.
        const std::string command = "jq -r '" + filter + "' '" + path("in.json") + "' > '" + path("jq.out") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readFile(path("jq.out"));
    }
};

// Skipped records take no target number: Dave Kim is source record 4 but target record 3, and
// numbering starts at 1 because target record 0 is the sysop's. The city is cut as it is stored,
// with its state: 30 characters and ", UK" make 34, of which 24 stay. Dave Kim's "normal" shares
// level 1 with NORMAL, so the table has 3 profiles.
TEST_F(Inspect, UserFileListingWithTheConversionsDecisions) {
    makeUsers("WCUSERS", kUserTable);
    EXPECT_EQ(listing("wcusers", "WCUSERS"),
              "  Record Name                      Profile     Converted as\n"
              "       0 Ann Lee                   NORMAL      target record 1, level 1\n"
              "       1 A Name Longer Than Twenty SYSOP       target record 2, level 2\n"
              "         cut: name 30 characters to 25\n"
              "         cut: password to 12\n"
              "         cut: city 34 characters (city, state) to 24\n"
              "       2                           NORMAL      skipped: blank name\n"
              "       3  Zed                      GUEST       skipped: zero first byte\n"
              "       4 Dave Kim                  normal      target record 3, level 1\n"
              "       5 Erin Walsh                GUEST       target record 4, level 3\n"
              "6 records of 1024 bytes: 4 to convert, 2 skipped, 3 profiles\n"
              "  level   1: NORMAL\n"
              "  level   2: SYSOP\n"
              "  level   3: GUEST\n"
              "in all:\n"
              "  3 texts cut to their width\n");
}

// What the user conversion loses or changes beyond cuts: zero bytes that end the city or the
// state, a profile that only begins like an earlier one, a date in a year ending in 00.
TEST_F(Inspect, UserPreviewShowsZeroBytesAndMergedProfiles) {
    makeUsers("WCUSERS",
              "Ann|Dal\\x00las|TX|pw|(1)|(2)|GueSt|1992-01-01|08:15:00|2000-06-30|1993-07-01|1|0|0|23|1|1|1||\n"
              "Bob|Austin|T\\x00X|pw|(1)|(2)|GuES|1992-01-01|08:15:00|1993-06-30|1993-07-01|1|0|0|23|1|1|1||\n");
    const std::string bytes = readFile(path("WCUSERS"));
    // Bytes 12 and 13 hold the record length, low byte first. The casts to an unsigned byte keep a
    // value of 0x80 or more from turning negative before the two are joined.
    const auto length = static_cast<size_t>(static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8);
    // The city's length byte at 228, the state's at 259; 30 June 2000 is day 36,705 of 1900.
    const size_t cityZero = 228 + 1 + 3;
    // Both positions step over the length byte and the characters before the zero: "Dal" puts the
    // city's at 232, and "T" puts the state's 261 bytes into record 1. The zero itself counts as
    // lost, so the city loses four characters: the zero, l, a and s.
    const size_t stateZero = length + 259 + 1 + 1;
    const testhost::RunResult listing = inspect({"wcusers", "WCUSERS"});
    // Lost characters are errors and give status 1; the merged profile and the date stored as
    // 000000 would not do so by themselves.
    EXPECT_EQ(listing.exitCode, 1);
    EXPECT_EQ(unwrappedLines(listing.out),
              (std::vector<std::string>{
                  "  Record Name                      Profile     Converted as",
                  "       0 Ann                       GueSt       target record 1, level 1",
                  "error: record 0, byte " + std::to_string(cityZero) +
                      ": zero byte ends city at character 4: 4 characters lost",
                  "         stored: date2 of day 36705 as 000000 (a year ending in 00)",
                  "       1 Bob                       GuES        target record 2, level 1",
                  "error: record 1, byte " + std::to_string(stateZero) +
                      ": zero byte ends state at character 2: 2 characters lost",
                  "         profile: \"GuES\" gets level 1 of \"GueSt\"",
                  "2 records of " + std::to_string(length) + " bytes: 2 to convert, 0 skipped, 1 profile",
                  "  level   1: GueSt",
                  "in all:",
                  "  2 texts ended by a zero byte",
                  "  1 profile merged with another",
                  "  1 date stored as 000000",
              }));
    const testhost::RunResult check = inspect({"--check", "wcusers", "WCUSERS"});
    EXPECT_EQ(check.exitCode, 1);
    // The errors are the two zero bytes; the notes are the date and the merged profile.
    EXPECT_EQ(linesOf(check.out).back(), "2 errors, 2 notes") << check.out;
    // The profile field starts 124 bytes into a record, and record 1 lies one record length into
    // the file.
    EXPECT_NE(check.out.find("note: record 1, byte " + std::to_string(length + 124) + ": profile: \"GuES\""),
              std::string::npos)
        << check.out;

    // Names that differ only after the 11 characters profiles are matched by are told apart.
    makeUsers("LONG",
              "Ann|Dallas|TX|pw|(1)|(2)|Sysop Group A|1992-01-01|08:15:00\n"
              "Bob|Dallas|TX|pw|(1)|(2)|Sysop Group B|1992-01-01|08:15:00\n"
              "Cy|Dallas|TX|pw|(1)|(2)|Sysop Group Beyond Sixteen|1992-01-01|08:15:00\n");
    // "Sysop Group" is exactly 11 characters long, so the three names count as one profile, that
    // of the first. The longest name is shown by its first 16 characters and three dots, which
    // still tells it from the others.
    const std::string merged = inspect({"--check", "wcusers", "LONG"}).out;
    EXPECT_NE(merged.find(": profile: \"Sysop Group B\" gets level 1 of \"Sysop Group A\"\n"), std::string::npos)
        << merged;
    EXPECT_NE(merged.find(": profile: \"Sysop Group Beyo...\" gets level 1 of \"Sysop Group A\"\n"), std::string::npos)
        << merged;

    // A record the conversion skips loses nothing to a zero byte in its city: none of it is written.
    makeUsers("SKIPPED",
              "Ann|Dallas|TX|pw|(1)|(2)|NORMAL|1992-01-01|08:15:00\n"
              "|Dal\\x00las|TX|pw|(1)|(2)|NORMAL|1992-01-01|08:15:00\n");
    for (const char* mode : {"--check", "--json", "--summary"}) {
        const testhost::RunResult run = inspect({mode, "wcusers", "SKIPPED"});
        // Status 0 shows that the zero byte is no error in any of the three modes, and searching
        // both streams together shows that it is not mentioned on either.
        EXPECT_EQ(run.exitCode, 0) << mode << "\n" << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("zero byte"), std::string::npos) << mode;
    }
}

// Every decision the preview shows is the one the conversion log records for the same record,
// and the target holds the level the preview gave.
TEST_F(Inspect, UserPreviewAgreesWithARealConversion) {
    // Preview and log are worded differently, so both are reduced to the same small maps and these
    // are compared. A change to the wording of either one has to be followed in the patterns
    // below.
    makeUsers("WCUSERS", kUserTable);
    const std::string preview = inspect({"wcusers", "WCUSERS"}).out;
    const std::string log = convertUsers("WCUSERS");

    // The keys are source record numbers as text. The values are "target/level" or "skipped" with
    // the reason: record 4 must give "3/1" on both sides and record 2 "skipped blank name". Cuts
    // are compared by their number in each record, not by field.
    std::map<std::string, std::string> fromPreview, fromLog;
    std::map<std::string, int> cutsPreview, cutsLog;
    // Groups 3 and 4 are set for a converted record, group 5 for a skipped one. At most seven
    // spaces may come before the number, so the detail lines with their nine cannot match.
    const std::regex row(R"(^ {0,7}(\d+) .* (target record (\d+), level (\d+)|skipped: (.*))$)");
    const std::regex cut(R"(^ {9}(cut|blank): )");
    // A cut line does not name its record. It belongs to the last row seen, so the order of the
    // listing decides where it is counted.
    std::string current;
    for (const std::string& line : linesOf(preview)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            current = m[1];
            fromPreview[current] = m[3].matched ? m[3].str() + "/" + m[4].str() : "skipped " + m[5].str();
        } else if (std::regex_search(line, cut)) {
            ++cutsPreview[current];
        }
    }
    const std::regex converted(R"(record (\d+) ".*" -> target record (\d+), security level (\d+)$)");
    const std::regex skipped(R"(record (\d+) ".*" skipped: (.*)$)");
    // This pattern is tried last, after the lines that convert or skip a record, and takes one log
    // line as one cut.
    const std::regex logCut(R"(record (\d+) field )");
    for (const std::string& line : linesOf(log)) {
        std::smatch m;
        if (std::regex_search(line, m, converted))
            fromLog[m[1]] = m[2].str() + "/" + m[3].str();
        else if (std::regex_search(line, m, skipped))
            fromLog[m[1]] = "skipped " + m[2].str();
        else if (std::regex_search(line, m, logCut))
            ++cutsLog[m[1]];
    }
    // Two empty maps would compare equal, so this first makes sure that the row pattern still fits
    // the listing: six entries for the six records of the table.
    ASSERT_EQ(fromPreview.size(), 6u) << preview;
    EXPECT_EQ(fromPreview, fromLog) << preview << log;
    EXPECT_EQ(cutsPreview, cutsLog) << preview << log;

    // The first level, 255, is the sysop record's. The four users follow in source order: NORMAL
    // 1, SYSOP 2, "normal" again 1 and GUEST 3.
    const std::string levels = jq(".securityLevel", inspect({"--json", "cvnusers", "CUSERS"}).out);
    EXPECT_EQ(levels, "255\n1\n2\n1\n3\n");
}

// The converted user file through --json and jq, field by field against the bytes the
// conversion wrote.
TEST_F(Inspect, ConvertedUsersAsJsonMatchTheTargetBytes) {
    makeUsers("WCUSERS", kUserTable);
    convertUsers("WCUSERS");
    const std::string target = readFile(path("CUSERS"));
    // The sysop record and the four users that are converted; the two skipped records leave no gap
    // in the target.
    ASSERT_EQ(target.size(), 5u * 400);
    const std::string json = inspect({"--json", "cvnusers", "CUSERS"}).out;
    // One object a line for each target record, so that the lines jq prints below match the
    // records in order.
    ASSERT_EQ(linesOf(json).size(), 5u) << json;

    struct TextField {
        const char* name;
        size_t offset, width;
    };
    // Offsets count from 0 within a 400-byte record. They are written out here and not taken from
    // the program, so a mistake in its own layout shows up as a difference.
    const TextField texts[] = {{"userName", 0, 25}, {"city", 25, 24},   {"password", 49, 12}, {"phone1", 61, 13},
                               {"phone2", 74, 13},  {"date1", 87, 6},   {"time1", 93, 5},     {"date2", 101, 6},
                               {"text1", 123, 30},  {"text2", 153, 30}, {"date3", 185, 6},    {"yesNo1", 98, 1}};
    for (const TextField& f : texts) {
        // Builds a whole column as jq prints it, one value a line over the five records, so that
        // one comparison covers a field. The converted texts are plain ASCII, which is why raw
        // bytes can be compared with JSON text; a byte such as 0x82 comes out in UTF-8 and would
        // not match.
        std::string expected;
        for (size_t r = 0; r < 5; ++r) {
            std::string field = target.substr(r * 400 + f.offset, f.width);
            field.erase(field.find_last_not_of(' ') + 1);
            expected += field + "\n";
        }
        EXPECT_EQ(jq(std::string(".") + f.name, json), expected) << f.name;
    }
    // Numbers decoded: the 16-bit numbers and bytes as stored, the MBF byte counts as kilobytes x 1024.
    EXPECT_EQ(jq("[.record, .number1, .number2, .number3, .byte2, .byteCount1, .byteCount2, .byteCount3] | @csv", json),
              "0,0,0,0,23,0,0,0\n"
              "1,12,3,4,23,1536000,256000,40960\n"
              "2,1,0,0,10,0,0,0\n"
              "3,40,2,2,23,2097152,524288,65536\n"
              "4,7,1,0,23,307200,30720,3072\n");
    // Seven characters are the whole first row with its newline, so this looks at the sysop record
    // alone.
    EXPECT_EQ(jq("[.flagSet1[0], (.msgNumbers | length), (.zeroBytes | add)] | @csv", json).substr(0, 7), "1,40,0\n");
}

TEST_F(Inspect, ExportListingWithTheConversionsDecisions) {
    makeExport("EXPORT", kExportDescription);
    // The block count follows from the text: 11, 127 and 73 characters with an end byte each make
    // 214 bytes, which is two blocks of 128, and the message's own header block makes three. The
    // widths of the columns cut the texts further than the conversion does: To shows 16 of the 25
    // characters that are kept.
    EXPECT_EQ(listing("wcexport", "EXPORT"),
              "  Record        Msg# S To               From             Subject          Blk\n"
              "       1           7 + All              Ann Lee          A subject much l   3\n"
              "         cut: Subject, 38 characters, to 25\n"
              "         split: text line 2, 200 characters, into 2 lines\n"
              "       2           5   TTTTTTTTTTTTTTTT Bob              Hi                 2\n"
              "         cut: To, 130 characters, to 25\n"
              "       3           9   Sysop            All              Café news          2\n"
              "3 messages to write; reading stops at byte " +
                  std::to_string(readFile(path("EXPORT")).size()) +
                  "\n"
                  "in all: 1 split line, 2 fields cut to their width\n");
}

// However many lines a record splits, its preview shows twenty and counts the rest.
TEST_F(Inspect, ExportPreviewOfAManyTimesSplitRecordStaysShort) {
    std::string description =
        "message\ntext1: All\ntext2: Ann\ntext3: Long\nnumber: 1\nsecond: 0\n"
        "date: 01-01-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\n";
    // Each line becomes pieces of 127 and 73 characters, 202 bytes with their end bytes. Thirty of
    // them need 6,060 bytes, far below what a message can hold, so splits are the record's only
    // changes.
    for (int i = 0; i < 30; ++i) description += "\\{200}x\n";
    makeExport("EXPORT", description + ".end\n");
    const std::vector<std::string> lines = linesOf(inspect({"wcexport", "EXPORT"}).out);
    // The column heads, the record's row, twenty splits, the line that counts the other ten, the
    // number of messages and the total.
    ASSERT_EQ(lines.size(), 1u + 1u + 20u + 1u + 1u + 1u);
    EXPECT_EQ(lines[2], "         split: text line 1, 200 characters, into 2 lines");
    EXPECT_EQ(lines[21], "         split: text line 20, 200 characters, into 2 lines");
    EXPECT_EQ(lines[22], "         and 10 more in this record: 10 split lines");
    EXPECT_EQ(lines[24], "in all: 30 split lines");
}

// A record whose text outgrows the message, with zero bytes, a long line, a byte 0xE3 and fields
// the conversion changes, then a record that ends the records: the data losing changes first.
TEST_F(Inspect, ExportPreviewShowsWhatTheConversionDropsFirst) {
    std::string description =
        "message\ntext1: Jo\\x00hn\ntext2: Ann\ntext3: A subject longer than twenty-five\n"
        "number: 16777217\nsecond: 0\ndate: 03/14/92\ntime: 09:15\nstatus: PUBLIC\nflag: N\n"
        "echo: N\ntext\nab\\x00cdef\n\\{200}x\na\\xE3b\n";
    // With its end byte each of these lines takes 121 bytes. The 300 need 36,300, while the 254
    // text blocks of a message hold 32,512.
    const int bigLines = 300;
    for (int i = 0; i < bigLines; ++i) description += "\\{120}y\n";
    // The tag line puts "TEXT;" where the eleventh line of a record must read "TEXT:". The records
    // end at this one, so its text is never converted.
    description +=
        ".end\nmessage\ntext1: All\ntext2: Ann\ntext3: Next\nnumber: 2\nsecond: 0\ndate: 03-15-92\n"
        "time: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntag: TEXT;\ntext\nLost.\n.end\n";
    makeExport("EXPORT", description);
    const std::string bytes = readFile(path("EXPORT"));

    // The text as the message gets it: each line up to its first zero byte, 127 characters
    // at most, and 0xE3 behind it; whole lines only, while they fit 254 blocks.
    const std::vector<size_t> kept = {2, 127, 73, 3};
    // The pieces 2, 127, 73 and 3 come to 209 bytes with one end byte each. The third source line
    // stays 3 bytes long, since the 0xE3 inside it is kept and merely reads as a line end.
    size_t textBytes = 0;
    for (size_t length : kept) textBytes += length + 1;
    // Adds long lines while a whole one still fits: 266 of them bring the text to 209 + 266 x 121
    // = 32,395 bytes, and one more would pass 32,512.
    size_t bigKept = 0;
    while (textBytes + 121 <= 254 * 128 && bigKept < static_cast<size_t>(bigLines)) {
        textBytes += 121;
        ++bigKept;
    }
    // The 34 lines that do not fit, at 121 bytes each, make 4,114 bytes.
    const size_t leftOut = (bigLines - bigKept) * 121;
    // The text is rounded up to whole blocks and the header block added: 32,395 bytes fill 254
    // blocks, so the message has 255, the highest count its single byte can hold.
    const size_t blocks = (textBytes + 127) / 128 + 1;
    // 16,777,217 needs 25 bits; an MBF single holds 24 of them.
    const long stored = 16777217L & ~1L;
    // The searches rely on the first match being the right one: "ab" appears nowhere in the fields
    // before the text, so a new field value with these letters would move the expected position.
    const size_t textStart = bytes.find("ab");
    // The byte 0xFF with CR LF is the line that ends a record; the next record starts right behind
    // it.
    const size_t second = bytes.find("\xFF\r\n") + 3;
    // Counted from the start of the record that fails, not from the point where reading stops,
    // because nothing of that record is written.
    const size_t notReached = bytes.size() - second;
    // Five characters and CR LF: reading stops behind the bad line, as it has to be read to be
    // refused.
    const size_t stop = bytes.find("TEXT;") + 7;

    // The order is part of what is tested. In record 1 the three errors that lose data come first,
    // the cut of the whole text among them, and the changes that lose less follow, although the
    // subject stands before the text in the file.
    const std::vector<std::string> expected = {
        "  Record        Msg# S To               From             Subject          Blk",
        "       1    " + std::to_string(stored) + "   Jo               Ann              A subject longer " +
            std::to_string(blocks),
        "error: record 1, byte 0: zero byte ends To at character 3: 3 characters lost",
        "error: record 1, byte " + std::to_string(textStart) +
            ": zero byte ends text line 1 at character 3: 5 characters lost",
        "error: record 1, byte 0: cut: the text to " + std::to_string(textBytes) + " bytes, " +
            std::to_string(leftOut) + " bytes of lines left out",
        "         cut: Subject, 33 characters, to 25",
        "         split: text line 2, 200 characters, into 2 lines",
        "         line end: text line 3 is broken at 1 byte 0xE3",
        "         stored: line 4 \"16777217\" as message number " + std::to_string(stored),
        "         stored: date \"03/14/92\" as \"03-14-92\"",
        "error: record 2, byte " + std::to_string(second) + ": malformed: line 11 is not \"TEXT:\" (stops at byte " +
            std::to_string(stop) + ")",
        "         the conversion writes no message from here on (" + std::to_string(notReached) + " bytes)",
        "1 message to write; reading stops at byte " + std::to_string(stop),
    };
    const testhost::RunResult listing = inspect({"wcexport", "EXPORT"});
    EXPECT_EQ(listing.exitCode, 1);
    const std::vector<std::string> lines = unwrappedLines(listing.out);
    // Ends the test when the output is too short, since the loop below reads as many lines as are
    // expected.
    ASSERT_GE(lines.size(), expected.size()) << listing.out;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    // Every kind counted for the whole file, those that lose data first.
    std::string leftOutGrouped = std::to_string(leftOut);
    // Puts a comma before each group of three digits from the right, so 4114 becomes 4,114. The
    // finding in the record prints the bare number, the total at the end the grouped one.
    for (size_t i = leftOutGrouped.size(); i > 3; i -= 3) leftOutGrouped.insert(i - 3, ",");
    // What follows the last expected line. The further lines of the total begin with two spaces,
    // so unwrappedLines() leaves them as they are and their line breaks are tested too.
    const std::vector<std::string> tail(lines.begin() + static_cast<long>(expected.size()), lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "in all: 1 text cut (" + leftOutGrouped + " bytes left out), 2 lines ended by a zero byte,",
                        "  1 split line, 1 line holding 0xE3, 1 field cut to its width,",
                        "  2 values stored otherwise",
                        "not reached: " + std::to_string(notReached) + " bytes after the records end",
                    }));

    // The check: the same changes, those that lose data as errors.
    const testhost::RunResult check = inspect({"--check", "wcexport", "EXPORT"});
    EXPECT_EQ(check.exitCode, 1);
    const std::vector<std::string> found = unwrappedLines(check.out);
    // Nine findings and the closing line with their counts.
    ASSERT_EQ(found.size(), 10u) << check.out;
    EXPECT_EQ(found[0], expected[2]);
    EXPECT_EQ(found[2], expected[4]);
    // The check gives the byte where the field itself starts; the listing names no position for
    // this cut.
    EXPECT_EQ(found[3], "note: record 1, byte " + std::to_string(bytes.find("A subject")) +
                            ": cut: Subject, 33 characters, to 25");
    // The errors are the two zero bytes, the text cut and the malformed record. The notes are the
    // subject, the split line, the byte 0xE3, the message number and the date.
    EXPECT_EQ(found.back(), "4 errors, 5 notes");
}

TEST_F(Inspect, ExportPreviewAgreesWithARealConversion) {
    // A fourth record whose text outgrows the 254 blocks a message can hold.
    std::string big =
        "message\ntext1: All\ntext2: Ann\ntext3: Big\nnumber: 12\nsecond: 0\n"
        "date: 01-01-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\n";
    // Of the 300 lines at 121 bytes, 268 fit the 32,512 bytes and 32 are left out, so both sides
    // should give "text 32428 3872".
    for (int i = 0; i < 300; ++i) big += "\\{120}y\n";
    makeExport("EXPORT", kExportDescription + big + ".end\n");
    const std::string preview = inspect({"wcexport", "EXPORT"}).out;
    const std::string log = convertExport("EXPORT");

    // Each record's row, then its changes in a fixed order: the preview tells a long line once
    // with the lines it becomes and every field cut to its width, the log every piece after
    // the first and the lines cut at 126 characters.
    std::vector<std::string> fromPreview, fromLog;
    // A row begins with two numbers, record and message, and ends with the block count. The line
    // that totals the messages has one number at its start and does not match.
    const std::regex row(R"(^ {0,7}(\d+) +(-?\d+) .* +(\d+)$)");
    const std::regex split(R"(^ {9}split: text line \d+, \d+ characters, into (\d+) lines$)");
    const std::regex cut(R"(^ {9}cut: (To|From|Subject|date|time|field line (\d+)), (\d+) characters, to \d+$)");
    // This finding is long enough to be broken over lines, so the pattern needs the output of
    // unwrappedLines() and would miss it in the raw listing.
    const std::regex textCut(
        R"(^error: record \d+, byte \d+: cut: the text to (\d+) bytes, (\d+) bytes of lines left out$)");
    // The preview names a field by its column, the log by its line in the record; this turns the
    // first into the second.
    const std::map<std::string, std::string> lineOf = {
        {"To", "1"}, {"From", "2"}, {"Subject", "3"}, {"date", "6"}, {"time", "7"}};
    std::vector<std::string> pending;
    // Sorting takes away the order in which each side tells a record's changes. Clearing the
    // events keeps them from being counted again with the next record.
    const auto endRecord = [](std::vector<std::string>& into, std::vector<std::string>& events) {
        std::sort(events.begin(), events.end());
        into.insert(into.end(), events.begin(), events.end());
        events.clear();
    };
    for (const std::string& line : unwrappedLines(preview)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            // In the preview a row comes before its changes, so a new row first closes the record
            // before it. At the first row nothing is pending yet.
            endRecord(fromPreview, pending);
            fromPreview.push_back(m[1].str() + " message " + m[2].str() + " " + m[3].str());
        } else if (std::regex_match(line, m, split)) {
            // A line that becomes n lines is split n - 1 times: the one of 200 characters, shown
            // as 2 lines, gives a single event.
            for (int piece = 1; piece < std::stoi(m[1].str()); ++piece) pending.push_back("split 127");
        } else if (std::regex_match(line, m, cut) && std::stoul(m[3].str()) > 126) {
            // The limit of 126 picks the cuts that the log tells as well. Record 1's subject of 38
            // characters is left out; record 2's To of 130 becomes "cut 1 130 126".
            const std::string number = m[2].matched ? m[2].str() : lineOf.at(m[1].str());
            pending.push_back("cut " + number + " " + m[3].str() + " 126");
        } else if (std::regex_match(line, m, textCut)) {
            pending.push_back("text " + m[1].str() + " " + m[2].str());
        }
    }
    // No row follows the last record, so its changes are closed here. This also empties the list
    // before the loop over the log starts to use it.
    endRecord(fromPreview, pending);
    // The log tells a record's cuts and splits before the record is written.
    const std::regex written(R"(record (\d+): message (-?\d+) written, (\d+) blocks)");
    const std::regex logSplit(R"(record \d+: long text line split after (\d+) characters)");
    const std::regex logCut(R"(record \d+ field line (\d+): (\d+) characters, cut to (\d+))");
    const std::regex logTextCut(R"(record \d+: text cut to fit, (\d+) bytes kept, (\d+) bytes of lines left out)");
    for (const std::string& line : linesOf(log)) {
        std::smatch m;
        if (std::regex_search(line, m, written)) {
            // In the log the changes come before the line that tells of the written record. The
            // row goes in first and the waiting changes behind it, which gives the same sequence
            // as the preview.
            fromLog.push_back(m[1].str() + " message " + m[2].str() + " " + m[3].str());
            endRecord(fromLog, pending);
        } else if (std::regex_search(line, m, logSplit)) {
            pending.push_back("split " + m[1].str());
        } else if (std::regex_search(line, m, logCut)) {
            pending.push_back("cut " + m[1].str() + " " + m[2].str() + " " + m[3].str());
        } else if (std::regex_search(line, m, logTextCut)) {
            pending.push_back("text " + m[1].str() + " " + m[2].str());
        }
    }
    // Four rows, one split, one long To and one cut text. The number also keeps two empty lists
    // from passing as equal.
    ASSERT_EQ(fromPreview.size(), 7u) << preview;
    EXPECT_EQ(fromPreview, fromLog) << preview << log;
}

// The converted base through --json and jq: its header, then every message with its text.
TEST_F(Inspect, ConvertedBaseAsJson) {
    // The description is enough here, since convertExport() makes the export file from it.
    writeFile(path("EXPORT.desc"), kExportDescription);
    convertExport("EXPORT");
    const testhost::RunResult run = inspect({"--json", "cvnmsgs", "CMSGS"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A field that an object lacks is printed as nothing, so the first line, the header block,
    // shows its three counts and then commas. Texts are stored in upper case and cut to 25
    // characters, and the byte 0x82 comes out as the letter é. Record 1's PRIVATE, Y and Y appear
    // as +, R and E; the other two messages have blanks there.
    EXPECT_EQ(jq("[.highMessageNumber, .lowMessageNumber, .messageCount, .messageNumber, .blockCount, .status, "
                 ".rMark, .eMark, .lineText1, .lineText3, .date, .time] | @csv",
                 run.out),
              "9,5,3,,,,,,,,,\n"
              ",,,7,3,\"+\",\"R\",\"E\",\"ALL\",\"A SUBJECT MUCH LONGER THA\",\"03-14-92\",\"09:15\"\n"
              ",,,5,2,\" \",\" \",\" \",\"TTTTTTTTTTTTTTTTTTTTTTTTT\",\"HI\",\"03-15-92\",\"10:00\"\n"
              ",,,9,2,\" \",\" \",\" \",\"SYSOP\",\"CAFé NEWS\",\"03-16-92\",\"23:59\"\n");
    // Selecting by text drops the header, which has none. The line of 200 characters is stored as
    // two, so message 1 has three lines.
    EXPECT_EQ(jq("select(.text) | .text | length", run.out), "3\n1\n1\n");
    // The last line of message 1 is the second piece of its long line: 200 - 127 = 73 characters.
    EXPECT_EQ(jq("select(.text) | .text[-1]", run.out), std::string(73, 'x') + "\nHello.\nSay \"hi\" \\ bye\x01\n");
}

// The sources as JSON Lines: every field of a user record, every line of an export record.
TEST_F(Inspect, SourcesAsJson) {
    makeUsers("WCUSERS", kUserTable);
    makeExport("EXPORT", kExportDescription);
    // Source values are shown as they are stored. Dates are day numbers with 1 January 1900 as day
    // 0, so 1992-01-01 is 92 x 365 + 22 leap days = 33602; times are seconds since midnight, so
    // 08:15:00 is 29700. Skipped records are listed too, since this shows the source and not the
    // conversion.
    const std::string users = inspect({"--json", "wcusers", "WCUSERS"}).out;
    EXPECT_EQ(
        jq("[.record, .userName, .city, .state, .profileName, .date1, .time1, .kbCount1, .number1, .byte2] | @csv",
           users),
        "0,\"Ann Lee\",\"Dallas\",\"TX\",\"NORMAL\",33602,29700,1500,12,23\n"
        "1,\"A Name Longer Than Twenty-Five\",\"Llanfairpwllgwyngyllgogerychwy\",\"UK\",\"SYSOP\",34026,86399,0,1,10\n"
        "2,\"\",\"Houston\",\"TX\",\"NORMAL\",33693,36000,0,0,23\n"
        "3,\"\\0Zed\",\"Austin\",\"TX\",\"GUEST\",33676,71130,120,5,23\n"
        "4,\"Dave Kim\",\"Seattle\",\"WA\",\"normal\",33601,0,2048,40,23\n"
        "5,\"Erin Walsh\",\"Portland\",\"OR\",\"GUEST\",33661,45296,300,7,23\n");
    EXPECT_NE(users.find("\"userName\":\"\\u0000Zed\""), std::string::npos) << users;  // jq's @csv shows it as \0
    const std::string exported = inspect({"--json", "wcexport", "EXPORT"}).out;
    // The offset is the byte at which the record starts. Reading an export cuts a field line at
    // 126 characters, so 126 of the 130 T remain, while the 38-character subject is whole: the cut
    // to 25 is made by the conversion later.
    EXPECT_EQ(jq("[.record, .offset, .lineText1, .lineText3, .messageNumber, .secondNumber, .status, .flag, .echo, "
                 "(.text | length)] | @csv",
                 exported),
              "1,0,\"All\",\"A subject much longer than twenty-five\",7,3,\"PRIVATE\",\"Y\",\"Y\",3\n"
              "2,317,\"" +
                  std::string(126, 'T') +
                  "\",\"Hi\",5,0,\"PUBLIC\",\"N\",\"N\",1\n"
                  "3,513,\"Sysop\",\"Caf\xC3\xA9 news\",9,0,\"PUBLIC\",\"N\",\"N\",1\n");
    // Reading also splits a long text line after 127 characters, so the source shows the same
    // lines as the converted base does.
    EXPECT_EQ(jq(".text[]", exported), "Short line.\n" + std::string(127, 'x') + "\n" + std::string(73, 'x') +
                                           "\nHello.\nSay \"hi\" \\ bye\x01\n");
}

// What arrived: the converted files listed.
TEST_F(Inspect, ConvertedFilesListed) {
    makeUsers("WCUSERS", kUserTable);
    writeFile(path("EXPORT.desc"), kExportDescription);
    convertUsers("WCUSERS");
    convertExport("EXPORT");
    // The city column holds city and state as one text of 24 characters, which is why the long
    // Welsh name shows no state. Times lose their seconds: 12:34:56 becomes 12:34.
    EXPECT_EQ(inspect({"cvnusers", "CUSERS"}).out,
              "  Record Name                      City                     Level Date1  Time1\n"
              "       0 SYSOP                     CITY, ST                   255 000000 00:00\n"
              "       1 ANN LEE                   DALLAS, TX                   1 920101 08:15\n"
              "       2 A NAME LONGER THAN TWENTY LLANFAIRPWLLGWYNGYLLGOGE     2 930228 23:59\n"
              "       3 DAVE KIM                  SEATTLE, WA                  1 911231 00:00\n"
              "       4 ERIN WALSH                PORTLAND, OR                 3 920229 12:34\n"
              "5 records of 400 bytes: the sysop record and 4 users\n");
    // The header block and the messages' 3, 2 and 2 blocks make the 8 in the last line.
    EXPECT_EQ(inspect({"cvnmsgs", "CMSGS"}).out,
              "Header: highest 9, lowest 5, count 3\n"
              "       Msg# S To               From             Subject           Date     Blk\n"
              "          7 + ALL              ANN LEE          A SUBJECT MUCH LO 03-14-92   3\n"
              "          5   TTTTTTTTTTTTTTTT BOB              HI                03-15-92   2\n"
              "          9   SYSOP            ALL              CAF\xC3\xA9 NEWS         03-16-92   2\n"
              "3 messages in 8 blocks of 128 bytes\n");
}

// One edit of a sound file and the start of the finding it must bring. With a position in `at`,
// the bytes are written over those already there. With npos they are added at the end, or, if
// there are none, the file is cut to `cut` bytes, a field that has no effect in the other two
// forms.
struct Damage {
    const char* name;
    const char* kind;
    const char* file;   // written by the fixture: WCUSERS, EXPORT, CUSERS or CMSGS
    size_t at;          // byte to change (npos: the file's end)
    std::string bytes;  // written there ("" with npos: the file is cut to `cut` bytes)
    size_t cut;
    const char* finding;  // the line the check must print (up to the text)
};

// Marks the file's end in Damage::at. No real position in a string has this value, so it cannot be
// mistaken for one.
constexpr size_t kEnd = std::string::npos;

// Sound files pass; every damage a reader of the format trips over is an error naming where.
TEST_F(Inspect, CheckFindsEveryDamage) {
    makeUsers("WCUSERS", kUserTable);
    makeExport("EXPORT", kExportDescription);
    convertUsers("WCUSERS");
    convertExport("EXPORT");
    // The sound bytes are read once, after both conversions. The damages below start from these
    // copies, so edits do not add up.
    const std::map<std::string, std::string> sound = {{"WCUSERS", readFile(path("WCUSERS"))},
                                                      {"EXPORT", readFile(path("EXPORT"))},
                                                      {"CUSERS", readFile(path("CUSERS"))},
                                                      {"CMSGS", readFile(path("CMSGS"))}};
    const std::map<std::string, std::string> kinds = {
        {"WCUSERS", "wcusers"}, {"EXPORT", "wcexport"}, {"CUSERS", "cvnusers"}, {"CMSGS", "cvnmsgs"}};
    for (const auto& [file, kind] : kinds) {
        const testhost::RunResult run = inspect({"--check", kind, file});
        EXPECT_EQ(run.exitCode, 0) << file << "\n" << run.out;
        // The number of notes is left open, since a sound file may have some: the base, for one,
        // has message number 5 after 7.
        EXPECT_EQ(linesOf(run.out).back().substr(0, 9), "0 errors,") << run.out;
    }

    // A place inside the first line of record 2, the first to hold a run of T. Searching from here
    // finds that record's TEXT: line, and cutting 20 bytes further on leaves its field lines
    // incomplete.
    const size_t export2 = sound.at("EXPORT").find("TTTT") - 0;
    // Text lines in the base end with 0xE3, so the last such byte closes the text of the last
    // message.
    const size_t lastEnd = sound.at("CMSGS").rfind('\xE3');
    // The text of record 3 begins right behind its TEXT: line.
    const size_t lastTextStart = sound.at("EXPORT").rfind("TEXT:\r\n") + std::string("TEXT:\r\n").size();
    // The positions follow from the fixtures. The base has one header block and message 1 takes
    // three, so message 2 starts at 512 and its block count, byte 9 of a message, lies at 521. The
    // length bytes F7 12, low byte first, give 4,855. Five target records of 400 bytes end at
    // 2000, and six source records of 1,024 bytes at 6144.
    const Damage damages[] = {
        {"user file not whole records", "cvnusers", "CUSERS", kEnd, "1234567", 0,
         "error: record 5, byte 2000: the file ends 7 bytes into a record"},
        {"base not whole blocks", "cvnmsgs", "CMSGS", kEnd, "xyz", 0, "error: file, byte "},
        {"block count 0", "cvnmsgs", "CMSGS", 128 + 3 * 128 + 9, std::string(1, '\0'), 0,
         "error: message 2, byte 521: block count 0"},
        {"block count past the end", "cvnmsgs", "CMSGS", 128 + 3 * 128 + 9, std::string(1, '\x09'), 0,
         "error: message 2, byte 521: block count 9 runs past the end"},
        {"header count", "cvnmsgs", "CMSGS", 8, std::string("\0\0\0\0", 4), 0,
         "error: header, byte 8: the header says count 0; the messages give 3"},
        {"text without its last line end", "cvnmsgs", "CMSGS", lastEnd, "!", 0, "error: message 3, byte "},
        {"message cut short", "cvnmsgs", "CMSGS", kEnd, "", 128 * 5,
         "error: message 2, byte 521: block count 2 runs past the end"},
        {"record length 0", "wcusers", "WCUSERS", 12, std::string("\0\0", 2), 0,
         "error: record 0, byte 12: record length 0 cannot be used"},
        {"record length beyond the buffer", "wcusers", "WCUSERS", 12, std::string("\xF7\x12", 2), 0,
         "error: record 0, byte 12: record length 4855 cannot be used"},
        {"partial last record", "wcusers", "WCUSERS", kEnd, std::string(100, '\0'), 0,
         "error: record 6, byte 6144: a partial last record of 100 bytes"},
        {"export without its end line", "wcexport", "EXPORT", kEnd, "", sound.at("EXPORT").size() - 3,
         "error: record 3, byte "},
        {"export line 11 not TEXT:", "wcexport", "EXPORT", sound.at("EXPORT").find("TEXT:", export2), "TEXT;", 0,
         "error: record 2, byte "},
        {"export record cut in its field lines", "wcexport", "EXPORT", kEnd, "", export2 + 20,
         "error: record 2, byte "},
        // The last record's text replaced by a line and a second one that runs to the end: the
        // count of what is lost stays within the line's 100 columns.
        {"export cut inside a text line", "wcexport", "EXPORT", lastTextStart, "First\r\n" + std::string(30, 'L'), 0,
         "error: record 3, byte 513: no end line: text line 2 (30 characters) is left out\n"},
    };
    for (const Damage& d : damages) {
        // Overwriting replaces as many bytes as are written, or fewer when the file ends sooner.
        // The last export case puts 37 bytes where 20 are left, so the file grows and ends inside
        // a text line, without the end line.
        std::string bytes = sound.at(d.file);
        if (d.at == kEnd && d.bytes.empty())
            bytes.resize(d.cut);
        else if (d.at == kEnd)
            bytes += d.bytes;
        else
            bytes.replace(d.at, d.bytes.size(), d.bytes);
        writeFile(path("DAMAGED"), bytes);
        const testhost::RunResult run = inspect({"--check", d.kind, "DAMAGED"});
        EXPECT_EQ(run.exitCode, 1) << d.name << "\n" << run.out;
        EXPECT_NE(run.out.find(d.finding), std::string::npos) << d.name << "\n" << run.out;
        // A listing reads as far as it can and names the same problem.
        const testhost::RunResult listing = inspect({d.kind, "DAMAGED"});
        EXPECT_EQ(listing.exitCode, 1) << d.name;
        // The listing has to name some error, but its text is not compared with the finding, which
        // is worded for the check.
        EXPECT_NE(listing.out.find("error: "), std::string::npos) << d.name << "\n" << listing.out;
    }
}

// Values outside their usual form are notes: listed, but no error.
TEST_F(Inspect, CheckNotesOddValues) {
    makeUsers("WCUSERS", kUserTable);
    writeFile(path("EXPORT.desc"), kExportDescription);
    convertUsers("WCUSERS");
    convertExport("EXPORT");
    // Message 2 starts behind the header block and the three blocks of message 1.
    const size_t second = 128 + 3 * 128;
    // A position is the start of a record plus the offset of a field in it: date1 of record 1 lies
    // at 400 + 87. The value 921332 has month 13 and day 32. Record 2 is used for the byte count
    // because its count is 0, so that a single byte set there makes a zero with a fraction.
    const Damage notes[] = {
        {"date not a calendar day", "cvnusers", "CUSERS", 400 + 87, "921332", 0,
         "note: record 1, byte 487: date1 is neither 000000 nor a calendar YYMMDD"},
        {"time not HH:MM", "cvnusers", "CUSERS", 400 + 93, "24:00", 0, "note: record 1, byte 493: time1 is not HH:MM"},
        {"yes/no byte", "cvnusers", "CUSERS", 400 + 98, "y", 0, "note: record 1, byte 498: yesNo1 is 0x79, not N or Y"},
        {"control character in a text", "cvnusers", "CUSERS", 400 + 3, "\x1B", 0,
         "note: record 1, byte 403: userName holds a control character (0x1B)"},
        {"zero byte in a text", "cvnmsgs", "CMSGS", second + 23 + 2, std::string(1, '\0'), 0,
         "note: message 2, byte 537: lineText1 holds a zero byte"},
        {"MBF zero with a fraction", "cvnusers", "CUSERS", 800 + 115, "\x01", 0,
         "note: record 2, byte 915: byteCount1 is not a well-formed MBF number"},
        {"text control character", "cvnmsgs", "CMSGS", second + 128 + 1, "\x07", 0,
         "note: message 2, byte 641: the text holds a control character (0x07)"},
    };
    for (const Damage& d : notes) {
        // The file is read again for each case and the changed bytes go to another name, so the
        // notes do not add up and CMSGS is still as converted for the last check.
        std::string bytes = readFile(path(d.file));
        bytes.replace(d.at, d.bytes.size(), d.bytes);
        writeFile(path("ODD"), bytes);
        const testhost::RunResult run = inspect({"--check", d.kind, "ODD"});
        EXPECT_EQ(run.exitCode, 0) << d.name << "\n" << run.out;
        EXPECT_NE(run.out.find(d.finding), std::string::npos) << d.name << "\n" << run.out;
    }
    // Message numbers that do not increase, in the export and in the base alike.
    EXPECT_NE(inspect({"--check", "cvnmsgs", "CMSGS"})
                  .out.find("note: message 2, byte 513: message number 5 does not increase (after 7)"),
              std::string::npos);
}

// --verify over what the real conversions wrote: the target whole, cut at a record boundary,
// converted from another source, with one field changed. Expectations come from the bytes.
TEST_F(Inspect, VerifyTellsACompleteUserFileFromEveryOther) {
    makeUsers("WCUSERS", kUserTable);
    makeUsers("OTHERS",
              "Bob Ray|Tulsa|OK|pw|(918)555-0101|(918)555-0102|NORMAL|1992-01-01|08:15:00|1993-06-30|"
              "1993-07-01|1|0|0|23|1|1|1||\n");
    convertUsers("OTHERS");
    const std::string other = readFile(path("CUSERS"));
    // The conversion does not write over a target that exists. The first result stays in memory as
    // the target of another source.
    std::filesystem::remove(path("CUSERS"));
    convertUsers("WCUSERS");
    const std::string whole = readFile(path("CUSERS"));
    ASSERT_EQ(whole.size() % 400, 0u);
    // The sysop record comes first and is no user, so there is one user fewer than records.
    const size_t users = whole.size() / 400 - 1;
    ASSERT_EQ(users, 4u);
    std::string changed = whole;
    // The city starts at byte 25 of a record, and its second character is the one changed. The
    // letter must differ from the one it replaces, here an L, or there would be nothing to find.
    changed[2 * 400 + 25 + 1] = 'Q';  // record 2's city
    std::string sysopChanged = whole;
    sysopChanged[25 + 1] = 'Q';  // the sysop record's city
    // The user that the shortened target lacks first: its three records are the sysop's and two
    // users, so record 3 is the next one expected.
    const std::string name3 = fieldText(whole, 3 * 400, 25);
    // Whether a target counts as converted from another source depends on how many users differ.
    // The other target holds a single user and that one differs, so none of those compared belongs
    // to the source; with one differing out of four the source is accepted and the difference
    // counted. A target that ends early is told as incomplete instead.
    const std::vector<VerifyCase> cases = {
        {"complete", whole, 0,
         "complete: the target holds the sysop record and all " + std::to_string(users) +
             " users, as the conversion writes them\n"},
        {"cut at a record boundary", whole.substr(0, 3 * 400), 1,
         "first difference: record 3: expected user \"" + name3 +
             "\", found the end of the target\n"
             "the target holds 2 of 4 users: incomplete\n"},
        {"another source", other, 1,
         "first difference: record 1, userName: expected \"" + fieldText(whole, 400, 25) + "\", found \"" +
             fieldText(other, 400, 25) +
             "\"\n"
             "the target was converted from another source: the one user compared is not the source's\n"},
        {"a field changed", changed, 1,
         "first difference: record 2, city: expected \"" + fieldText(whole, 2 * 400 + 25, 24) + "\", found \"" +
             fieldText(changed, 2 * 400 + 25, 24) +
             "\"\n1 of the 4 users compared differs from what the conversion writes\n"},
        // The sysop record is no user: told apart from the users' count.
        {"the sysop record changed", sysopChanged, 1,
         "first difference: record 0, city: expected \"" + fieldText(whole, 25, 24) + "\", found \"" +
             fieldText(sysopChanged, 25, 24) + "\"\nthe sysop record is not the one the conversion writes\n"},
    };
    expectVerdicts("wcusers", "WCUSERS", cases);

    // The sysop record holds the password of the run.
    testhost::RunOptions options;
    options.workDir = scratch.path();
    // Verification builds the sysop record it expects from its own environment. The target was
    // converted without this setting, so its password differs, and the message then names the
    // setting as the cause. The expected value is shown in upper case, as the conversion stores
    // it.
    options.environment = {"ZANTEX_SYSOP_PASSWORD=elsewise"};
    writeFile(path("TARGET"), whole);
    const testhost::RunResult run =
        testhost::runProgram(ZANTEX_INSPECT_BINARY, {"--verify", "wcusers", "WCUSERS", "TARGET"}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "first difference: record 0, password: expected \"ELSEWISE\", found \"" +
                           fieldText(whole, 49, 12) +
                           "\"\nthe sysop record holds another password: the target was "
                           "converted with another ZANTEX_SYSOP_PASSWORD\n");
}

TEST_F(Inspect, VerifyTellsACompleteMessageBaseFromEveryOther) {
    writeFile(path("OTHER.desc"),
              "message\ntext1: Zed\ntext2: Amy\ntext3: Else\nnumber: 40\nsecond: 0\n"
              "date: 01-01-93\ntime: 10:00\nstatus: PUBLIC\nflag: N\necho: N\ntext\nOther.\n.end\n");
    convertExport("OTHER");
    const std::string other = readFile(path("CMSGS"));
    std::filesystem::remove(path("CMSGS"));
    writeFile(path("EXPORT.desc"), kExportDescription);
    convertExport("EXPORT");
    // Copied after the second conversion because each call of convertExport() rewrites conf1.txt;
    // an earlier copy would hold the other source.
    std::filesystem::copy_file(path("wc/export/conf1.txt"), path("SOURCE"));
    const std::string whole = readFile(path("CMSGS"));
    // Message 1 starts at block 1; its block count says where message 2 starts.
    const size_t second = 128 + size_t{128} * static_cast<uint8_t>(whole[128 + 9]);
    std::string changed = whole;
    // Message 1's text starts at byte 256, behind the base's header block and the message's own.
    // The change turns "Short line." into "Sho?t line.".
    changed[256 + 3] = '?';  // in message 1's first text line
    // The byte 0xE3 that ends the line is left out, as the verdict quotes the line without it.
    const std::string firstLine = whole.substr(256, whole.find('\xE3', 256) - 256);
    // A header block alone, with 16 zero bytes and the rest spaces: the state of a base in which
    // no message has been written yet.
    std::string created(128, ' ');
    created.replace(0, 16, std::string(16, '\0'));
    // Verification does not stop at a wrong header. That is reported as the first difference, and
    // the messages are still compared, so the last line can tell another source from a run that
    // did not finish. The target cut behind message 1 keeps a complete header, so its first
    // difference is the missing message 2.
    const std::vector<VerifyCase> cases = {
        {"complete", whole, 0, "complete: the target holds all 3 messages, as the conversion writes them\n"},
        {"cut at a message boundary", whole.substr(0, second), 1,
         "first difference: message 2: expected message number 5, found the end of the target\n"
         "the target holds 1 of 3 messages: incomplete\n"},
        {"another source", other, 1,
         "first difference: header, highMessageNumber: expected 9, found 40\n"
         "the header block does not hold the counts the conversion stores\n"
         "the target was converted from another source: the one message compared is not the source's\n"},
        {"a text byte changed", changed, 1,
         "first difference: message 1, text line 1: expected \"" + firstLine + "\", found \"" +
             changed.substr(256, firstLine.size()) +
             "\"\n1 of the 3 messages compared differs from what the conversion writes\n"},
        {"a run that stopped after creating the base", created, 1,
         "first difference: header, highMessageNumber: expected 9, found 0\n"
         "the header block is as a new base starts: the run that wrote the target did not finish\n"
         "the target holds 0 of 3 messages: incomplete\n"},
    };
    expectVerdicts("wcexport", "SOURCE", cases);
}

// Status 2 is for a call or a file that cannot be used, as against 1 for errors found in what was
// read. Standard output stays empty, so a caller who pipes it on gets no message mixed into the
// data.
TEST_F(Inspect, RefusesWhatItCannotRead) {
    struct Case {
        std::vector<std::string> arguments;
        const char* err;
    };
    // A single byte fits none of the four kinds, which the case without a KIND needs. In the cases
    // with a wrong option or kind the file exists, so the complaint is about the arguments.
    testhost::writeFile(path("F"), "x");
    // Nobody writes to this FIFO, so an ordinary open for reading would block until a writer came.
    ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0600), 0);
    const Case cases[] = {
        {{}, "zantex-inspect: a FILE is needed\n"},
        {{"users", "F"}, "zantex-inspect: unknown kind users\n"},
        {{"--json", "--check", "wcusers", "F"}, "zantex-inspect: --json cannot be given with --check or --summary\n"},
        {{"--list", "wcusers", "F"}, "zantex-inspect: unknown option --list\n"},
        {{"wcusers", "MISSING"}, "zantex-inspect: MISSING: no such file\n"},
        {{"cvnmsgs", "."}, "zantex-inspect: .: a directory, not a file\n"},
        {{"F"}, "zantex-inspect: F: not a file of any kind known here; name its KIND\n"},
        // What holds no file of any kind, and would stall a reader: refused at the open.
        {{"wcexport", "FIFO"}, "zantex-inspect: FIFO: not a regular file (a FIFO, a terminal or a device)\n"},
        {{"--check", "cvnusers", "FIFO"},
         "zantex-inspect: FIFO: not a regular file (a FIFO, a terminal or a device)\n"},
        {{"FIFO"}, "zantex-inspect: FIFO: not a regular file (a FIFO, a terminal or a device)\n"},
        {{"cvnmsgs", "/dev/null"}, "zantex-inspect: /dev/null: not a regular file (a FIFO, a terminal or a device)\n"},
        {{"wcusers", "/dev/zero"}, "zantex-inspect: /dev/zero: not a regular file (a FIFO, a terminal or a device)\n"},
    };
    for (const Case& c : cases) {
        const testhost::RunResult run = inspect(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.err;
        // Only the first line is compared, and more may follow it. Without any newline npos + 1 is
        // 0, the text compared is empty and the case fails.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.err);
        EXPECT_EQ(run.out, "");
    }
    for (const char* option : {"--help", "-h"}) {
        const testhost::RunResult help = inspect({option});
        EXPECT_EQ(help.exitCode, 0);
        // The expected beginning is 65 characters long; the help text after it is not tested here.
        EXPECT_EQ(help.out.substr(0, 65), "Usage:  zantex-inspect [--json | --check | --summary] [KIND] FILE");
    }
}

// Without a kind the file's own is named and taken; a given kind that does not fit says what
// the file looks like and counts as an error. Kind names match in any case; "--" ends the options.
TEST_F(Inspect, KindsNamedOrFound) {
    makeUsers("WCUSERS", kUserTable);
    makeExport("EXPORT", kExportDescription);
    convertUsers("WCUSERS");
    convertExport("EXPORT");
    // A name that starts with a dash would be read as an option, so this copy can be reached only
    // behind "--".
    std::filesystem::copy_file(path("CMSGS"), path("-M"));
    std::string locked = readFile(path("CMSGS"));
    // The word is as long as the bytes it replaces, so nothing behind it moves and the lock is the
    // only change.
    locked.replace(16, 6, "LOCKED");  // header bytes 16 to 21
    writeFile(path("LOCKED"), locked);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* err;
    };
    // The remark on the kind goes to standard error and the findings to standard output, so
    // standard error can be compared as a whole. It is empty when the given kind fits, however its
    // name is written. Each kind is tried once against a file of another kind, and the remark
    // names both.
    const Case cases[] = {
        {{"--check", "WCUSERS"}, 0, "zantex-inspect: WCUSERS: a Wildcat! user file (wcusers)\n"},
        {{"--check", "EXPORT"}, 0, "zantex-inspect: EXPORT: an export file (wcexport)\n"},
        {{"--check", "CUSERS"}, 0, "zantex-inspect: CUSERS: a Corvane user file (cvnusers)\n"},
        {{"--check", "CMSGS"}, 0, "zantex-inspect: CMSGS: a Corvane message base (cvnmsgs)\n"},
        // A locked base is a base: found, and the lock is its error.
        {{"--check", "LOCKED"}, 1, "zantex-inspect: LOCKED: a Corvane message base (cvnmsgs)\n"},
        {{"--check", "--", "-M"}, 0, "zantex-inspect: -M: a Corvane message base (cvnmsgs)\n"},
        {{"--check", "CvnMsgs", "--", "-M"}, 0, ""},
        {{"--check", "WcUsers", "WCUSERS"}, 0, ""},
        {{"--check", "cvnusers", "CMSGS"},
         1,
         "zantex-inspect: CMSGS: looks like a Corvane message base (cvnmsgs), not a Corvane user file\n"},
        {{"--check", "cvnmsgs", "CUSERS"},
         1,
         "zantex-inspect: CUSERS: looks like a Corvane user file (cvnusers), not a Corvane message base\n"},
        {{"--check", "wcusers", "EXPORT"},
         1,
         "zantex-inspect: EXPORT: looks like an export file (wcexport), not a Wildcat! user file\n"},
        {{"--check", "wcexport", "WCUSERS"},
         1,
         "zantex-inspect: WCUSERS: looks like a Wildcat! user file (wcusers), not an export file\n"},
    };
    for (const Case& c : cases) {
        const testhost::RunResult run = inspect(c.arguments);
        // Each case has at least two arguments, so the second can be used to tell the cases apart
        // in a failure message.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[1] << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, c.err) << c.arguments[1];
    }
    // The kind found is the one the look goes on with.
    EXPECT_EQ(inspect({"CUSERS"}).out, inspect({"cvnusers", "CUSERS"}).out);
}

// A device that fails under an open or a read: exit 2 with the host's reason at once, with nobody
// there to answer (standard input at its end) and nothing retried or asked.
TEST_F(Inspect, AFailingDeviceEndsTheLookWithItsReason) {
    makeExport("EXPORT", kExportDescription);
    writeFile(path("EXPORT.desc"), kExportDescription);
    convertExport("EXPORT");
    // The loops give six runs: two kinds of file in three modes. The fault library gets the same
    // file name as the program, so it is that file's reads that fail.
    for (const auto& [kind, file] : {std::pair{"wcexport", "EXPORT"}, std::pair{"cvnmsgs", "CMSGS"}}) {
        for (const char* mode : {"--check", "--json", "--summary"}) {
            testhost::RunOptions options;
            options.workDir = scratch.path();
            options.environment = testhost::faultEnvironment(file, {"ZANTEX_FAULT_READ_FROM=200"});
            const testhost::RunResult run = testhost::runProgram(ZANTEX_INSPECT_BINARY, {mode, kind, file}, options);
            EXPECT_EQ(run.exitCode, 2) << kind << " " << mode << "\n" << run.out << run.err;
            // Standard error is compared as a whole: a single line with the file and the host's
            // reason, and no question after it.
            EXPECT_EQ(run.err, std::string("zantex-inspect: ") + file + ": Input/output error\n")
                << kind << " " << mode;
        }
    }
    // --verify likewise, whichever of its two files fails, at the open or in a read.
    std::filesystem::copy_file(path("wc/export/conf1.txt"), path("SOURCE"));
    // The fault is laid on one of the two files at a time, and the message has to name that one.
    // With the two kinds of fault this makes four runs.
    for (const char* file : {"SOURCE", "CMSGS"}) {
        for (const char* fault : {"ZANTEX_FAULT_OPEN=1", "ZANTEX_FAULT_READ_FROM=200"}) {
            testhost::RunOptions options;
            options.workDir = scratch.path();
            options.environment = testhost::faultEnvironment(file, {fault});
            const testhost::RunResult run =
                testhost::runProgram(ZANTEX_INSPECT_BINARY, {"--verify", "wcexport", "SOURCE", "CMSGS"}, options);
            EXPECT_EQ(run.exitCode, 2) << file << " " << fault << "\n" << run.out << run.err;
            EXPECT_EQ(run.err, std::string("zantex-inspect: ") + file + ": Input/output error\n")
                << file << " " << fault;
        }
    }
}

// One rule's findings beyond a hundred are counted; --summary gives the counts alone.
TEST_F(Inspect, ManyFindingsAreCounted) {
    // Each of the 1,500 records breaks the same rules. For a blank name the first 100 findings are
    // printed, records 0 to 99, and the other 1,400 are counted in one line that refers to the
    // last one shown: record 99 starts at 99 x 400 = 39600.
    writeFile(path("ZEROS"), std::string(400 * 1500, '\0'));
    const testhost::RunResult run = inspect({"--check", "cvnusers", "ZEROS"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    // Without a limit the blank names alone would take 1,500 lines.
    EXPECT_LT(lines.size(), 1000u);
    size_t blank = 0;
    for (const std::string& line : lines)
        if (line.find("userName is blank") != std::string::npos) ++blank;
    EXPECT_EQ(blank, 100u);
    EXPECT_NE(run.out.find("\nerror: and 1,400 more of the same as record 99, byte 39600\n"), std::string::npos)
        << run.out;
    // Findings longer than 100 columns are broken over lines; this is the breaking that
    // unwrappedLines() undoes in other tests.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
    const testhost::RunResult summary = inspect({"--summary", "cvnusers", "ZEROS"});
    EXPECT_EQ(summary.exitCode, 1);
    // The summary is the last line of the full check and nothing else, with the same exit status.
    EXPECT_EQ(summary.out, lines.back() + "\n");
    EXPECT_EQ(linesOf(summary.out).size(), 1u);
}

// With ZANTEX_DRIVES the file is found as zantex finds it: DOS paths in either separator, names
// without regard to case; an ambiguous path is refused, never guessed.
TEST_F(Inspect, DosPathsAreFoundAsZantexFindsThem) {
    writeFile(path("users.txt"), kUserTable);
    std::filesystem::create_directories(path("c/Wc30"));
    tool("mkusers", testhost::shellQuote(path("users.txt")) + " " + testhost::shellQuote(path("c/Wc30/Users")));
    std::filesystem::create_directories(path("c/Dup"));
    // Two folders whose names differ only in case can exist side by side only on a file system
    // that tells case apart. The path C:\dup then fits both.
    std::filesystem::create_directories(path("c/DUP"));
    // Read by its host path with no drives set, this listing is the measure for the DOS paths that
    // lead to the same file.
    const std::string expected = listing("wcusers", path("c/Wc30/Users"));
    struct Case {
        const char* file;
        bool drives;  // ZANTEX_DRIVES=C=<scratch>/c
        int exitCode;
        std::string err;
    };
    // The second case combines lower case, forward slashes and a doubled one. The fourth is
    // refused for its folder, although neither folder holds a USERS. The last repeats the first
    // path without drives: it is then an ordinary name that no file has.
    const Case cases[] = {
        {"C:\\WC30\\USERS", true, 0, ""},
        {"c:/wc30//users", true, 0, ""},
        {"C:\\WC30\\NONE", true, 2, "zantex-inspect: C:\\WC30\\NONE: no such file\n"},
        {"C:\\dup\\USERS", true, 2,
         "zantex-inspect: C:\\dup\\USERS: ambiguous: a folder holds names that differ only in case\n"},
        {"C:\\WC30\\USERS", false, 2, "zantex-inspect: C:\\WC30\\USERS: no such file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testhost::RunOptions options;
        options.workDir = scratch.path();
        if (c.drives) options.environment = {"ZANTEX_DRIVES=C=" + path("c")};
        const testhost::RunResult run = testhost::runProgram(ZANTEX_INSPECT_BINARY, {"wcusers", c.file}, options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A path that is refused must leave standard output empty instead of starting a listing.
        EXPECT_EQ(run.out, c.exitCode == 0 ? expected : "");
        EXPECT_EQ(run.err, c.err);
    }

    // --verify finds both of its files so too (its kind in any case), and names them as typed.
    convertUsers("c/Wc30/Users");
    // The converted file moves to the mapped drive under a name in mixed case, so the lower-case
    // path in the first case finds it only when case is ignored.
    std::filesystem::rename(path("CUSERS"), path("c/Wc30/CvnUsers"));
    // The field for drives is not read in this loop: the drive is set for each run.
    const Case verifyCases[] = {
        {"c:\\wc30\\cvnusers", true, 0, ""},
        {"C:\\WC30\\NONE", true, 2, "zantex-inspect: C:\\WC30\\NONE: no such file\n"},
        {"C:\\dup\\USERS", true, 2,
         "zantex-inspect: C:\\dup\\USERS: ambiguous: a folder holds names that differ only in case\n"},
    };
    for (const Case& c : verifyCases) {
        SCOPED_TRACE(c.file);
        testhost::RunOptions options;
        options.workDir = scratch.path();
        options.environment = {"ZANTEX_DRIVES=C=" + path("c")};
        // The source path stays the same and is found in all three runs, so a refusal comes from
        // the target's path.
        const testhost::RunResult run =
            testhost::runProgram(ZANTEX_INSPECT_BINARY, {"--verify", "WcUsers", "C:\\Wc30\\USERS", c.file}, options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        // The verdict "complete" has to stand at the very start of the output exactly when the
        // status is 0, so a refused path must not print it.
        EXPECT_EQ(run.out.rfind("complete: ", 0) == 0, c.exitCode == 0) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
