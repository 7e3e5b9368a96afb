// The user conversion run end to end: the real binary in plain mode (standard output a pipe,
// the report answer on standard input), fixtures written by tools/mkusers.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "encode/ascii_case.h"
#include "encode/fields.h"
#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"

namespace {

using namespace testhost;  // the host tests' helpers and the program's texts

struct RunOptions {
    std::string input{};             // standard input (the report answer)
    long fileSizeLimit = -1;         // RLIMIT_FSIZE for the child, -1 for none
    const char* password = nullptr;  // ZANTEX_SYSOP_PASSWORD, nullptr to leave it unset
    std::string err{};               // standard error expected: the host's reasons, if any
    int defaultPasswordFiles = 1;    // user files made with the built-in sysop password, each told first
};

// ---- the expected target records, written out from the record layout ----

struct Field {
    const char* name;
    int offset;
    int width;
};

constexpr Field kFields[] = {
    {"userName", 0, 25},    {"city", 25, 24},         {"password", 49, 12},   {"phone1", 61, 13},
    {"phone2", 74, 13},     {"date1", 87, 6},         {"time1", 93, 5},       {"yesNo1", 98, 1},
    {"yesNo2", 99, 1},      {"byte1", 100, 1},        {"date2", 101, 6},      {"securityLevel", 107, 1},
    {"number1", 108, 2},    {"byte2", 110, 1},        {"number2", 111, 2},    {"number3", 113, 2},
    {"byteCount1", 115, 8}, {"text1", 123, 30},       {"text2", 153, 30},     {"number4", 183, 2},
    {"date3", 185, 6},      {"byte3", 191, 1},        {"byte4", 192, 1},      {"flagSet1", 193, 5},
    {"flagSet2", 198, 5},   {"flagSet3", 203, 5},     {"byteCount2", 208, 8}, {"byteCount3", 216, 8},
    {"yesNo3", 224, 1},     {"msgNumbers", 225, 160}, {"number5", 385, 2},    {"number6", 387, 2},
    {"zeroBytes", 389, 9},  {"number7", 398, 2},
};

using Record = std::string;  // 400 bytes

const Field& field(const char* name) {
    for (const Field& f : kFields)
        if (std::strcmp(f.name, name) == 0) return f;
    throw std::runtime_error(name);
}

void setField(Record& record, const char* name, const std::string& bytes) {
    const Field& f = field(name);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(f.width)) << name;
    record.replace(static_cast<size_t>(f.offset), bytes.size(), bytes);
}

std::string text(const std::string& value, size_t width) {
    const std::string upper = asciiUpper(value.substr(0, std::min(value.size(), width)));
    return upper + std::string(width - upper.size(), ' ');
}

std::string word(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }
std::string byte(int value) { return std::string(1, static_cast<char>(value)); }

std::string mbfDouble(int64_t value) {
    uint8_t bytes[8];
    toMbfDoubleWide(bytes, value);
    return std::string(reinterpret_cast<char*>(bytes), 8);
}

Record sysopRecord(const std::string& password = "KELPYNIX") {
    Record r(400, '\0');
    setField(r, "userName", text("SYSOP", 25));
    setField(r, "city", text("CITY, ST", 24));
    setField(r, "password", text(password, 12));
    setField(r, "phone1", "(000)000-0000");
    setField(r, "phone2", "(000)000-0000");
    setField(r, "date1", "000000");
    setField(r, "time1", "00:00");
    setField(r, "yesNo1", "N");
    setField(r, "yesNo2", "N");
    setField(r, "byte1", byte(2));
    setField(r, "date2", "000000");
    setField(r, "securityLevel", byte(255));
    setField(r, "number1", word(0));
    setField(r, "byte2", byte(23));
    setField(r, "number2", word(0));
    setField(r, "number3", word(0));
    setField(r, "byteCount1", std::string(8, '\0'));
    setField(r, "text1", std::string(30, ' '));
    setField(r, "text2", std::string(30, ' '));
    setField(r, "number4", word(0));
    setField(r, "date3", "000000");
    setField(r, "byte3", byte(0));
    setField(r, "byte4", byte(0));
    for (const char* set : {"flagSet1", "flagSet2", "flagSet3"}) setField(r, set, std::string("\x01\0\0\0\0", 5));
    setField(r, "byteCount2", std::string(8, '\0'));
    setField(r, "byteCount3", std::string(8, '\0'));
    setField(r, "yesNo3", "N");
    setField(r, "msgNumbers", std::string(160, '\0'));
    setField(r, "number5", word(0));
    setField(r, "number6", word(0));
    setField(r, "zeroBytes", std::string(9, '\0'));
    setField(r, "number7", word(0));
    return r;
}

// What one converted user's mapped fields hold.
struct User {
    std::string name, city, password, phone1, phone2, date1, time1, date2;
    int level, number1, byte2, number2, number3;
    int64_t kb1;
    std::string text1, text2, date3;
    int64_t kb2, kb3;
};

Record userRecord(const User& u, const Record& first) {
    Record r = first;
    setField(r, "userName", text(u.name, 25));
    setField(r, "city", text(u.city, 24));
    setField(r, "password", text(u.password, 12));
    setField(r, "phone1", text(u.phone1, 13));
    setField(r, "phone2", text(u.phone2, 13));
    setField(r, "date1", u.date1);
    setField(r, "time1", u.time1);
    setField(r, "date2", u.date2);
    setField(r, "securityLevel", byte(u.level));
    setField(r, "number1", word(u.number1));
    setField(r, "byte2", byte(u.byte2));
    setField(r, "number2", word(u.number2));
    setField(r, "number3", word(u.number3));
    setField(r, "byteCount1", mbfDouble(u.kb1 * 1024));
    setField(r, "text1", text(u.text1, 30));
    setField(r, "text2", text(u.text2, 30));
    setField(r, "date3", u.date3);
    setField(r, "byteCount2", mbfDouble(u.kb2 * 1024));
    setField(r, "byteCount3", mbfDouble(u.kb3 * 1024));
    return r;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (char c : bytes) {
        std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(c));
        out += two;
    }
    return out;
}

// Compares a target file record by record and field by field, so a failure names the field.
void expectTargetFile(const std::string& actual, const std::vector<Record>& expected) {
    EXPECT_EQ(actual.size(), 400 * expected.size()) << "target file length";
    for (size_t k = 0; k < expected.size() && (k + 1) * 400 <= actual.size(); ++k) {
        const std::string record = actual.substr(k * 400, 400);
        for (const Field& f : kFields) {
            const std::string got = record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
            const std::string want = expected[k].substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
            EXPECT_EQ(got, want) << "record " << k << " field " << f.name << "\n got: " << hex(got)
                                 << "\nwant: " << hex(want);
        }
    }
}

// ---- fixtures ----

class UsersRun : public testhost::HostFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        ::unsetenv("ZANTEX_SYSOP_PASSWORD");  // the default unless a case sets it
    }

    // Runs the program; every file named in sources must come out unchanged.
    testhost::RunResult run(const std::vector<std::string>& args, const RunOptions& options,
                            const std::vector<std::string>& sources) {
        std::vector<std::string> before;
        for (const auto& s : sources) before.push_back(readFile(path(s)));
        testhost::RunOptions childOptions;
        childOptions.input = options.input;
        childOptions.workDir = scratch.path();
        childOptions.fileSizeLimit = options.fileSizeLimit;
        if (options.password)
            childOptions.environment.push_back(std::string("ZANTEX_SYSOP_PASSWORD=") + options.password);
        testhost::RunResult result = testhost::runZantex(args, childOptions);
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(readFile(path(sources[i])), before[i]) << sources[i] << " was changed";
        EXPECT_EQ(result.exitCode, 0);
        std::string expected;
        for (int i = 0; i < options.defaultPasswordFiles; ++i) expected += kDefaultPasswordWarning;
        EXPECT_EQ(result.err, expected + options.err)
            << "standard error holds the warnings and the host's reasons only";
        return result;
    }
};

// The bundled sample: every field of every record, the count, the prompt and the report.
TEST_F(UsersRun, SampleUserFile) {
    const std::string sample = readFile(std::string(ZANTEX_SOURCE_DIR) + "/sample/users.txt");
    ASSERT_FALSE(sample.empty());
    makeUsers("WCUSERS", sample);
    const testhost::RunResult r = run({"/USERS;WCUSERS;CVNUSERS"}, {.input = "LEVELS.TXT\n"}, {"WCUSERS"});

    EXPECT_EQ(r.out, kBanner + "Processing . . . 12\nFinished!\n\n" + kReportPrompt + "LEVELS.TX\n\n");

    const Record first = sysopRecord();
    const std::vector<User> users = {
        {"Ann Lee", "Dallas, TX", "Secret1", "(214)555-0101", "(214)555-0102", "920101", "08:15", "930630", 1, 12, 23,
         3, 4, 1500, "Board sysop", "Since 1988", "930701", 250, 40},
        {"bob smith", "Austin, TX", "bobpw", "(512)555-0110", "(512)555-0111", "920315", "19:45", "930629", 2, 5, 23, 0,
         1, 120, "lower-case name", "", "930629", 10, 0},
        {"Carol Jones", "Llanfairpwllgwyngyllgogerychwy, UK", "Carol!2", "(044)555-0130", "(044)555-0131", "930228",
         "23:59", "930301", 3, 1, 10, 0, 0, 0, "long city", "", "930302", 0, 0},
        {"Dave Kim", "Seattle, WA", "kimchi", "(206)555-0140", "(206)555-0141", "911231", "00:00", "930505", 2, 40, 23,
         2, 2, 2048, "", "", "930506", 512, 64},
        {"Erin Walsh", "Portland, OR", "rosebud", "(503)555-0150", "(503)555-0151", "920229", "12:34", "930601", 2, 7,
         23, 1, 0, 300, "Night owl", "Likes ANSI", "930602", 30, 3},
        {"Frank Ortiz", "El Paso, TX", "ortiz99", "(915)555-0160", "(915)555-0161", "930704", "14:00", "930704", 4, 0,
         5, 0, 0, 0, "", "", "930704", 0, 0},
        {"Grace Hall", ", NM", "grace", "(505)555-0170", "(505)555-0171", "930115", "09:30", "930116", 3, 2, 10, 0, 0,
         10, "no city", "", "930117", 1, 0},
        {"Henry Wu", "Denver, ", "dragon", "(303)555-0180", "(303)555-0181", "921111", "11:11", "930404", 2, 3, 23, 0,
         0, 64, "no state", "", "930405", 8, 1},
        {"Iris Novak", "", "novak", "(918)555-0190", "(918)555-0191", "900601", "06:00", "930701", 1, 99, 23, 9, 9,
         9999, "co-sysop", "", "930702", 999, 99},
        {"Jack Brown", "Tulsa, OK", "jackpot", "(918)555-0200", "(918)555-0201", "930701", "18:00", "930701", 4, 0, 5,
         0, 0, 0, "", "", "930701", 0, 0},
        {"Kate Moore", "Boise, ID", "moore", "(208)555-0210", "(208)555-0211", "930303", "03:03", "930304", 3, 4, 10, 0,
         0, 20, "", "", "930305", 2, 0},
    };
    std::vector<Record> expected = {first};
    for (const User& u : users) expected.push_back(userRecord(u, first));
    expectTargetFile(readFile(path("CVNUSERS")), expected);

    EXPECT_EQ(readFile(path("LEVELS.TX")), kReportTitle + reportLine("SYSOP", 1) + reportLine("NORMAL", 2) +
                                               reportLine("GUEST", 3) + reportLine("VISITOR", 4) + "\f");
}

TEST_F(UsersRun, RefusedParameters) {
    makeUsers("SRC", "Ann|Dallas|TX\n");
    writeFile(path("OLD"), "keep me");
    struct Case {
        std::string argument, message;
    };
    const Case cases[] = {
        {"/USERS;A", "Invalid parameters passed to USERS switch...\n(A)\n"},
        {"/USERS;;B", "Invalid parameters passed to USERS switch...\n(;B)\n"},
        {"/USERS;A;", "Invalid parameters passed to USERS switch...\n(A;)\n"},
        {"/USERS", "Invalid parameters passed to USERS switch...\n()\n"},
        {"/USERS;NOSUCH;NEW", "(NOSUCH) doesn't exist, conversion aborted...\n"},
        {"/USERS;SRC;OLD", "(OLD) already exists, conversion aborted...\n"},
        {"/USERS;SRC;.", "(.) already exists, conversion aborted...\n"},
    };
    for (const Case& c : cases) {
        const testhost::RunResult r = run({c.argument}, {.defaultPasswordFiles = 0}, {"SRC", "OLD"});
        EXPECT_EQ(r.out, kBanner + c.message) << c.argument;
    }
    EXPECT_FALSE(exists(path("NEW")));
    EXPECT_FALSE(exists(path("B")));
}

// A target path holding further ';' keeps them.
TEST_F(UsersRun, TargetPathKeepsFurtherSeparators) {
    makeUsers("SRC", "Ann|Dallas|TX\n");
    const testhost::RunResult r = run({"/USERS;SRC;B;C"}, {.input = "\n"}, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 1\nFinished!\n\n" + kReportPrompt + "\n\n");
    EXPECT_EQ(readFile(path("B;C")).size(), 800u);
}

// Files that cannot be a user file are refused at opening, and the created target stays empty.
TEST_F(UsersRun, UnopenableSources) {
    ASSERT_EQ(::mkdir(path("ADIR").c_str(), 0755), 0);
    writeFile(path("EMPTY"), "");
    writeFile(path("TINY"), std::string(13, 'x'));
    makeUsers("LEN0", "Ann|Dallas|TX\n", "--length-field 0");
    makeUsers("LEN13", "Ann|Dallas|TX\n", "--record-length 13");
    makeUsers("LEN4855", "Ann|Dallas|TX\n", "--record-length 4855");
    makeUsers("LIAR", "Ann|Dallas|TX\n", "--length-field 65535");
    const char* sources[] = {"ADIR", "EMPTY", "TINY", "LEN0", "LEN13", "LEN4855", "LIAR"};
    for (const char* source : sources) {
        const std::string target = std::string("T_") + source;
        const bool folder = std::string(source) == "ADIR";
        // Only the folder has a reason from the host; the damaged files are this program's verdict.
        const testhost::RunResult r =
            run({"/USERS;" + std::string(source) + ";" + target},
                {.input = "X\n",
                 .err = folder ? "zantex: cannot open ADIR: Is a directory\n" : "",
                 .defaultPasswordFiles = 0},
                std::string(source) == "ADIR" ? std::vector<std::string>{} : std::vector<std::string>{source});
        EXPECT_EQ(r.out, kBanner + "Unable to initialize file...\n") << source;
        EXPECT_TRUE(exists(path(target))) << source;
        EXPECT_EQ(readFile(path(target)), "") << source;
    }
    EXPECT_FALSE(exists(path("X"))) << "no report after a refused file";

    // A target that cannot be created: the same message, nothing left behind.
    makeUsers("SRC", "Ann|Dallas|TX\n");
    const testhost::RunResult r = run({"/USERS;SRC;NODIR/OUT"},
                                      {.input = "X\n",
                                       .err = "zantex: cannot create NODIR/OUT: No such file or directory\n",
                                       .defaultPasswordFiles = 0},
                                      {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Unable to initialize file...\n");
    EXPECT_FALSE(exists(path("NODIR")));
}

// Record lengths from the smallest accepted to the largest, and a partial record at the end.
TEST_F(UsersRun, RecordLengthsAndPartialLastRecord) {
    const std::string table =
        "Ann|Dallas|TX|pw1|||GOLD|1992-01-01|00:01:00||||||7|1|2|3\n"
        "Bea|Waco|TX|pw2|||SILVER|1992-01-02|00:02:00||||||8|4|5|6\n"
        "Cy|Ames|IA|pw3|||GOLD|1992-01-03|00:03:00||||||9|7|8|9\n";
    struct Case {
        int length;
        int tail;
    };
    const Case cases[] = {{14, 0}, {300, 0}, {842, 5}, {900, 899}, {4854, 1}};
    for (const Case& c : cases) {
        const std::string name = "SRC" + std::to_string(c.length);
        makeUsers(name, table, "--record-length " + std::to_string(c.length) + " --tail " + std::to_string(c.tail));
        const testhost::RunResult r =
            run({"/USERS;" + name + ";OUT" + std::to_string(c.length)}, {.input = "\n"}, {name});
        EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "\n\n") << c.length;
        const std::string out = readFile(path("OUT" + std::to_string(c.length)));
        ASSERT_EQ(out.size(), 1600u) << c.length;
        // The later fields lie outside short records and read as empty or zero there.
        const bool full = c.length >= 842;
        const std::string second = out.substr(800, 400);
        EXPECT_EQ(second.substr(0, 25), text(c.length >= 8 ? "Bea" : "", 25)) << c.length;
        EXPECT_EQ(second.substr(25, 24), text(c.length > 262 ? "Waco, TX" : "", 24)) << c.length;
        EXPECT_EQ(second.substr(87, 6), c.length >= 842 ? "920102" : "000000") << c.length;
        EXPECT_EQ(second.substr(115, 8), mbfDouble(full ? 4 * 1024 : 0)) << c.length;
        EXPECT_EQ(second.substr(107, 1), byte(c.length > 124 ? 2 : 1)) << c.length;
    }
}

TEST_F(UsersRun, OnlyBlankNamesLeaveTheFirstRecord) {
    makeUsers("SRC", "|Dallas|TX\n   |Waco|TX|||P\n\\x00Bob|Ames|IA\n");
    const testhost::RunResult r = run({"/USERS;SRC;OUT"}, {.input = "REP\n"}, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "REP\n\n");
    expectTargetFile(readFile(path("OUT")), {sysopRecord()});
    EXPECT_EQ(readFile(path("REP")), kReportTitle + "\f");
}

// A file-size limit in the middle of the run: the short write is reported, the records before
// it stay whole, the part written stays behind, and the report is still written.
TEST_F(UsersRun, FullDiskInTheMiddle) {
    makeUsers("SRC",
              "Ann|Dallas|TX|||||||||||||||\nBea|Waco|TX||||GOLD\nCy|Ames|IA||||GOLD\nDee|Rome|GA\nEd|Troy|NY\n");
    const testhost::RunResult r =
        run({"/USERS;SRC;OUT"},
            {.input = "REP\n", .fileSizeLimit = 1300, .err = "zantex: cannot write OUT: File too large\n"}, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nUnable to add record to (OUT), aborting...\nFinished!\n\n" +
                         kReportPrompt + "REP\n\n");
    const Record first = sysopRecord();
    User ann{"Ann", "Dallas, TX", "", "", "", "000000", "00:00", "000000", 1, 0, 0, 0, 0, 0, "", "", "000000", 0, 0};
    User bea = ann;
    bea.name = "Bea";
    bea.city = "Waco, TX";
    bea.level = 2;
    User cy = bea;
    cy.name = "Cy";
    cy.city = "Ames, IA";
    const std::string out = readFile(path("OUT"));
    ASSERT_EQ(out.size(), 1300u);
    expectTargetFile(out.substr(0, 1200), {first, userRecord(ann, first), userRecord(bea, first)});
    EXPECT_EQ(out.substr(1200), userRecord(cy, first).substr(0, 100));
    EXPECT_EQ(readFile(path("REP")), kReportTitle + reportLine("", 1) + reportLine("GOLD", 2) + "\f");
}

TEST_F(UsersRun, FullDiskAtTheFirstRecord) {
    makeUsers("SRC", "Ann|Dallas|TX\n");
    const testhost::RunResult r = run({"/USERS;SRC;OUT"},
                                      {.input = "REP\n",
                                       .fileSizeLimit = 300,
                                       .err = "zantex: cannot write OUT: File too large\n",
                                       .defaultPasswordFiles = 0},
                                      {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Unable to add record to (OUT), aborting...\n");
    EXPECT_EQ(readFile(path("OUT")), sysopRecord().substr(0, 300));
    EXPECT_FALSE(exists(path("REP")));
}

// Each /USERS switch numbers its profiles from 1 and empties the list with its report.
TEST_F(UsersRun, TwoSwitchesNumberTheirLevelsFromOne) {
    makeUsers("S1", "Ann|A|B||||RED\nBea|C|D||||BLUE\nCy|E|F||||red\n");
    makeUsers("S2", "Dee|G|H||||GREEN\nEd|I|J||||BLUE\n");
    const testhost::RunResult r =
        run({"/USERS;S1;T1", "/users;S2;T2"}, {.input = "R1\nR2\n", .defaultPasswordFiles = 2}, {"S1", "S2"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "R1\n\n" +
                         "Processing . . . 2\nFinished!\n\n" + kReportPrompt + "R2\n\n");
    EXPECT_EQ(readFile(path("R1")), kReportTitle + reportLine("RED", 1) + reportLine("BLUE", 2) + "\f");
    EXPECT_EQ(readFile(path("R2")), kReportTitle + reportLine("GREEN", 1) + reportLine("BLUE", 2) + "\f");
    const std::string t1 = readFile(path("T1")), t2 = readFile(path("T2"));
    ASSERT_EQ(t1.size(), 1600u);
    ASSERT_EQ(t2.size(), 1200u);
    EXPECT_EQ(t1[400 + 107], 1);
    EXPECT_EQ(t1[800 + 107], 2);
    EXPECT_EQ(t1[1200 + 107], 1);
    EXPECT_EQ(t2[400 + 107], 1);
    EXPECT_EQ(t2[800 + 107], 2);
}

TEST_F(UsersRun, SysopPasswordSetting) {
    makeUsers("SRC", "Ann|Dallas|TX\n");
    // The built-in password, in whatever case it is set, is told on standard error, never shown.
    struct Case {
        const char* value;
        std::string stored;
        bool told;
    };
    const Case cases[] = {
        {nullptr, "KELPYNIX", true},
        {"", "KELPYNIX", true},
        {"kelpynix", "KELPYNIX", true},
        {"swordfish", "SWORDFISH", false},
        {"Open-Sesame-123", "OPEN-SESAME-", false},
        {"KELPYNIX-2", "KELPYNIX-2", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = "OUT" + std::to_string(n++);
        const testhost::RunResult r = run(
            {"/USERS;SRC;" + target}, {.input = "\n", .password = c.value, .defaultPasswordFiles = c.told}, {"SRC"});
        for (const char* shown : {c.value, "KELPYNIX"}) {
            if (shown == nullptr || *shown == '\0') continue;
            EXPECT_EQ(r.out.find(shown), std::string::npos) << "the password was shown";
            EXPECT_EQ(asciiUpper(r.err).find(asciiUpper(shown)), std::string::npos) << "the password was told";
        }
        EXPECT_EQ(readFile(path(target)).substr(49, 12), text(c.stored, 12)) << (c.value ? c.value : "(unset)");
    }
}

// The answer at the prompt: nine characters kept, an existing file emptied, a destination that
// cannot be opened writes nothing and prints nothing more, and standard error says why.
TEST_F(UsersRun, ReportDestinations) {
    makeUsers("SRC", "Ann|Dallas|TX||||Sysop\n");
    ASSERT_EQ(::mkdir(path("ADIR").c_str(), 0755), 0);
    writeFile(path("OLDREP"), std::string(5000, 'z'));
    const std::string report = kReportTitle + reportLine("Sysop", 1) + "\f";
    // err: what standard error says of a destination that could not be had.
    struct Case {
        std::string typed, echoed, file;
        bool written;
        std::string err = "";
    };
    const Case cases[] = {
        {"ABCDEFGHIJKL", "ABCDEFGHI", "ABCDEFGHI", true},
        {"OLDREP", "OLDREP", "OLDREP", true},
        {"ADIR", "ADIR", "", false, "zantex: cannot open ADIR: Is a directory\n"},
        {"NUL", "NUL", "NUL", false},
        {"", "", "", false},
        {"NOPE/X", "NOPE/X", "NOPE", false, "zantex: cannot open NOPE/X: No such file or directory\n"},
        // Names are host text: UTF-8 characters count one each and name the file as typed;
        // bytes that are not UTF-8 pass as they are; control characters are not taken.
        {"r\xc3\xa9s", "r\xc3\xa9s", "r\xc3\xa9s", true},
        {"\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac",
         "\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9",
         "\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9\xe2\x82\xac\xc3\xa9", true},
        {"\xffZ\xc3", "\xffZ\xc3", "\xffZ\xc3", true},
        {"A\tB\x1b\x03\x1a\x1c\x7f"
         "C",
         "AC", "AC", true},
        // DOS wildcards name no file that can be opened.
        {"W*", "W*", "W*", false, "zantex: cannot open W*: a name with wildcards names no file\n"},
        {"Q?", "Q?", "Q?", false, "zantex: cannot open Q?: a name with wildcards names no file\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = "OUT" + std::to_string(n++);
        const testhost::RunResult r = run({"/USERS;SRC;" + target}, {.input = c.typed + "\n", .err = c.err}, {"SRC"});
        EXPECT_EQ(r.out, kBanner + "Processing . . . 1\nFinished!\n\n" + kReportPrompt + c.echoed + "\n\n") << c.typed;
        EXPECT_EQ(readFile(path(target)).size(), 800u) << c.typed;
        if (c.written) {
            EXPECT_EQ(readFile(path(c.file)), report) << c.typed;
        } else if (!c.file.empty()) {
            EXPECT_FALSE(exists(path(c.file))) << c.typed;
        }
    }
}

// A path opens the host file it names, whatever bytes it holds: UTF-8 or not, nothing is
// changed on the way.
TEST_F(UsersRun, PathsOpenTheHostFileWhateverTheyHold) {
    const std::string source = "s\xc3\xb6\xff";
    const std::string target = "t\xe2\x82\xac\xfe";
    makeUsers(source, "Ann|Dallas|TX||||Sysop\n");
    const testhost::RunResult r = run({"/USERS;" + source + ";" + target}, {.input = "\n"}, {source});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 1\nFinished!\n\n" + kReportPrompt + "\n\n");
    EXPECT_EQ(readFile(path(target)).size(), 800u);
}

// Input from a pipe was written before any window came: the error window's "press any key"
// takes none of it, and an ESC that cancels a countdown is only taken when it is next, so the
// report prompt still gets its whole line.
TEST_F(UsersRun, KeyWaitsLeaveTheInputForTheReportPrompt) {
    makeUsers("SRC", "Ann|Dallas|TX||||Sysop\n");
    ASSERT_EQ(::mkdir(path("wc").c_str(), 0755), 0);  // a home without an export: file not found
    testhost::RunOptions options;
    options.workDir = scratch.path();
    options.pathPrepend = {testhost::kToolsFolder};
    options.input = "ANSWER\n";
    const std::string msgs = "/MSGS;" + path("wc") + ";1;" + path("OUT.MSG");
    const testhost::RunResult r = testhost::runZantex({msgs, "/USERS;SRC;CVN"}, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("(2:3) Error Opening File - File not found\nutimsgs.txt\npress any key to continue\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find(kReportPrompt + "ANSWER\n\n"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(path("ANSWER")), kReportTitle + reportLine("Sysop", 1) + "\f");
    EXPECT_FALSE(exists(path("NSWER")));
}

// Damaged length bytes: nothing beyond the record or a field's room reaches the target.
TEST_F(UsersRun, DamagedLengthBytes) {
    // The last record's name claims 200 characters (top bit set: blank, skipped); the first's
    // city claims 255 while 30 bytes of room hold "Dallas" and zeros.
    makeUsers("SRC",
              "Ann|Dallas|TX\n!228=FF\n"
              "Bea|Waco|TX\n!4=C8\n"
              "Cy|Ames|IA||||\n!259=FF\n",
              "--record-length 300");
    const testhost::RunResult r = run({"/USERS;SRC;OUT"}, {.input = "\n"}, {"SRC"});
    EXPECT_EQ(r.out, kBanner + "Processing . . . 3\nFinished!\n\n" + kReportPrompt + "\n\n");
    const std::string out = readFile(path("OUT"));
    ASSERT_EQ(out.size(), 1200u);
    EXPECT_EQ(out.substr(400 + 25, 24), text("Dallas, TX", 24));
    EXPECT_EQ(out.substr(800 + 0, 25), text("Cy", 25));
    // The state's length byte says 255 of which 40 lie in the record: "IA" and zeros.
    EXPECT_EQ(out.substr(800 + 25, 24), text("Ames, IA", 24));
}

}  // namespace
