// The user conversion over the fake console, with an in-memory file service and report device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "platform/fake/fake_directories.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"
#include "tests/support/fake_console.h"
#include "users/convert.h"
#include "users/level_report.h"
#include "users/profiles.h"

namespace {

// The report device: records what was opened and written (line ends as the system wrote them).
class RecordingOutput : public plat::TextOutputServices {
public:
    struct Output : plat::TextOutput {
        std::string* into;
        void write(const char* text, size_t length) override { into->append(text, length); }
    };
    std::vector<std::string> opened;
    std::string written;
    int closes = 0;
    bool refuse = false;

    plat::TextOutput* open(const char* name, plat::OutputTrouble&) override {
        opened.emplace_back(name);
        if (refuse) return nullptr;
        auto* output = new Output;
        output->into = &written;
        return output;
    }
    bool close(plat::TextOutput* output, plat::OutputTrouble&) override {
        ++closes;
        delete output;
        return true;
    }
};

const std::string kPromptText =
    "Ready to write security profile -> security level report.\n"
    "File or device to write report to:  ";

// A Wildcat!-layout file of 1024-byte records with the given names and profiles.
std::string sourceFile(const std::vector<std::pair<std::string, std::string>>& users) {
    std::string file;
    for (const auto& [name, profile] : users) {
        std::string record(1024, '\0');
        record[4] = static_cast<char>(name.size());
        record.replace(5, name.size(), name);
        record[124] = static_cast<char>(profile.size());
        record.replace(125, profile.size(), profile);
        file += record;
    }
    if (!file.empty()) {
        file[12] = 0x00;
        file[13] = 0x04;
    }
    return file;
}

class UsersConversion : public ::testing::Test {
protected:
    void SetUp() override {
        console.stream.video = &console.video;
        plat::Services s = plat::services();
        s.files = &files;
        s.textOutput = &output;
        s.logFile = &log;
        plat::install(s);
        fileRestart();
    }

    std::string screenRow(int row) const {
        std::string text;
        const uint8_t* cells = console.video.cells();
        for (int col = 0; col < plat::kScreenColumns; ++col)
            text += static_cast<char>(cells[2 * (row * plat::kScreenColumns + col)]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    fake::FakeConsole console;
    fake::FakeFileServices files;
    RecordingOutput output;
    fake::FakeLogFile log;
};

// The count is drawn at the column behind "Processing . . . " of its row, record after record,
// blank names included; record 0 is a user like any other.
TEST_F(UsersConversion, CountRedrawnInPlace) {
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 0; i < 13; ++i) users.push_back({i == 5 ? "" : "User" + std::to_string(i), "P"});
    files.addFile("SRC", sourceFile(users));
    console.keyboard.pushKey(fake::kKeyEnter);
    convertUsers("SRC;DST");

    EXPECT_EQ(console.stream.text, "Processing . . . 12345678910111213\nFinished!\n\n" + kPromptText + "\n\n");
    EXPECT_EQ(screenRow(0), "Processing . . . 13");
    EXPECT_EQ(files.text("DST").size(), 400u * 13);
    EXPECT_EQ(files.text("DST").substr(400, 6), "USER0 ");
    EXPECT_EQ(files.openHandleCount(), 0) << "both files closed";
    EXPECT_TRUE(output.opened.empty()) << "an empty answer opens nothing";
}

// Each run numbers its own profiles: a second switch starts from level 1 again, and its report
// lists only the profiles it met.
TEST_F(UsersConversion, EveryRunNumbersItsProfilesFromOne) {
    files.addFile("SRC1", sourceFile({{"Ann", "A"}, {"Bea", "B"}}));
    files.addFile("SRC2", sourceFile({{"Cy", "B"}, {"Di", "C"}, {"Ed", "A"}}));
    const std::string expectedLevels[] = {"\x01\x02", "\x01\x02\x03"};
    const std::string expectedReports[] = {
        "                              A           -      1\n"
        "                              B           -      2\n\f",
        "                              B           -      1\n"
        "                              C           -      2\n"
        "                              A           -      3\n\f",
    };
    for (int run = 0; run < 2; ++run) {
        const std::string n = std::to_string(run + 1);
        output.written.clear();
        console.keyboard.pushText("R" + n);
        console.keyboard.pushKey(fake::kKeyEnter);
        convertUsers(("SRC" + n + ";DST" + n).c_str());
        const std::string target = files.text("DST" + n);
        std::string levels;
        for (size_t at = 400; at + 400 <= target.size(); at += 400) levels += target[at + 107];
        EXPECT_EQ(levels, expectedLevels[run]) << "run " << n;
        EXPECT_EQ(output.written.substr(output.written.find("-----\n") + 6), expectedReports[run]) << "run " << n;
    }
}

// A record length of 0 would make every read succeed; the file is refused instead, and so is
// one that claims more than the buffer holds. Nothing is read past the length bytes.
TEST_F(UsersConversion, UnusableRecordLengthsAreRefusedWithoutReading) {
    for (int length : {0, 1, 13, 4855, 65535}) {
        std::string file = sourceFile({{"Ann", "P"}});
        file[12] = static_cast<char>(length & 0xFF);
        file[13] = static_cast<char>(length >> 8);
        files.addFile("SRC", file);
        files.removeFile("DST");
        const int readsBefore = files.callCount(fake::FileOp::Read);
        console.stream.text.clear();
        convertUsers("SRC;DST");
        EXPECT_EQ(console.stream.text, "Unable to initialize file...\n") << length;
        EXPECT_TRUE(files.exists("DST")) << length;
        EXPECT_EQ(files.text("DST"), "") << length;
        EXPECT_LE(files.callCount(fake::FileOp::Read) - readsBefore, 1) << length;
        EXPECT_EQ(files.openHandleCount(), 0) << length;
    }
}

TEST_F(UsersConversion, ShortWriteEndsTheLoopAndTheReportFollows) {
    files.addFile("SRC", sourceFile({{"Ann", "A"}, {"Bea", "B"}, {"Cy", "C"}}));
    files.setCapacity(3 * 1024 + 1000);  // the source counts too
    console.keyboard.pushText("R");
    console.keyboard.pushKey(fake::kKeyEnter);
    convertUsers("SRC;DST");
    EXPECT_EQ(console.stream.text,
              "Processing . . . 12\nUnable to add record to (DST), aborting...\nFinished!\n\n" + kPromptText + "R\n\n");
    EXPECT_EQ(files.text("DST").size(), 1000u);
    ASSERT_EQ(output.opened, std::vector<std::string>{"R"});
    EXPECT_NE(output.written.find(" A           -      1\n"), std::string::npos);
    EXPECT_NE(output.written.find(" B           -      2\n"), std::string::npos)
        << "the failed user's profile is listed";
}

// A source that another program holds open, shut to others, cannot be opened: the target made
// for it stays behind empty.
TEST_F(UsersConversion, SourceHeldByAnotherProgram) {
    files.addFile("SRC", sourceFile({{"Ann", "A"}}));
    files.holdOpen("SRC", 0x12);
    convertUsers("SRC;DST");
    EXPECT_EQ(console.stream.text, "Unable to initialize file...\n");
    EXPECT_EQ(files.text("DST"), "");
    EXPECT_EQ(files.openHandleCount(), 0);
}

// A read or seek of the source that fails in the middle ends the loop with its own message, so
// that the users behind it are not lost under a plain "Finished!"; the report still follows.
TEST_F(UsersConversion, FailedReadEndsTheLoopWithItsMessage) {
    const std::vector<std::pair<const char*, fake::Fault>> cases = {
        {"refused read", fake::failPath(fake::FileOp::Read, "SRC", fake::kErrAccessDenied)},
        {"device fault", fake::deviceFault(fake::FileOp::Read, 11, true)},
        {"failed seek", fake::failPath(fake::FileOp::Seek, "SRC", fake::kErrAccessDenied)},
    };
    for (const auto& [name, base] : cases) {
        files.clearFaults();
        files.removeFile("DST");
        console.stream.text.clear();
        files.addFile("SRC", sourceFile({{"Ann", "A"}, {"Bea", "B"}, {"Cy", "C"}}));
        fake::Fault fault = base;
        fault.path = "SRC";
        // Reads: the length bytes and record 0 go through. Seeks: the two of the opening and
        // the one of record 0.
        fault.skip = base.op == fake::FileOp::Seek ? 3 : 2;
        files.addFault(fault);
        console.keyboard.pushKey(fake::kKeyEnter);
        convertUsers("SRC;DST");
        EXPECT_EQ(
            console.stream.text,
            "Processing . . . 1\nUnable to read record from (SRC), aborting...\nFinished!\n\n" + kPromptText + "\n\n")
            << name;
        EXPECT_EQ(files.text("DST").size(), 800u) << name;
        EXPECT_EQ(files.openHandleCount(), 0) << name;
    }
}

// The move to the end of the target failing: nothing is written for that user.
TEST_F(UsersConversion, FailedSeekToTheEndWritesNothing) {
    files.addFile("SRC", sourceFile({{"Ann", "A"}, {"Bea", "B"}}));
    fake::Fault fault = fake::failPath(fake::FileOp::Seek, "DST", fake::kErrAccessDenied);
    fault.skip = 1;  // the first record's append goes through
    files.addFault(fault);
    console.keyboard.pushKey(fake::kKeyEnter);
    convertUsers("SRC;DST");
    EXPECT_EQ(console.stream.text,
              "Processing . . . 1\nUnable to add record to (DST), aborting...\nFinished!\n\n" + kPromptText + "\n\n");
    EXPECT_EQ(files.text("DST").size(), 400u);
    EXPECT_EQ(files.callCount(fake::FileOp::Write), 1);
}

class UsersReport : public UsersConversion {
protected:
    void addProfile(const std::string& name) {
        levelForProfile(profiles, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint16_t>(name.size()));
    }

    ProfileList profiles;
};

const std::string kTitle =
    "                ZANTEX Security Profile -> Security Level Report\n"
    "                ================================================\n\n"
    "                              Name        -  Level\n"
    "                              --------------------\n";

TEST_F(UsersReport, LinesAndFormFeed) {
    for (const char* name : {"NORMAL", "SYSOP", "normal", "GUEST", "ElevenChars", "Co-Sysop"}) addProfile(name);
    addProfile(std::string("AB\0CD", 5));
    console.keyboard.pushText("LPT1");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport(profiles);
    ASSERT_EQ(output.opened, std::vector<std::string>{"LPT1"});
    EXPECT_EQ(output.written, kTitle +
                                  "                              NORMAL      -      1\n"
                                  "                              SYSOP       -      2\n"
                                  "                              GUEST       -      3\n"
                                  "                              ElevenChar  -      4\n"
                                  "                              Co-Sysop    -      5\n"
                                  "                              AB          -      6\n"
                                  "\f");
    EXPECT_EQ(output.closes, 1);
    EXPECT_EQ(profiles.first, nullptr);
}

TEST_F(UsersReport, LevelsOfThreeDigits) {
    for (int i = 0; i < 300; ++i) {
        std::string name = "P";  // appended, not "P" + ...: g++ 12 warns falsely (-Wrestrict) on that
        name += std::to_string(i);
        addProfile(name);
    }
    console.keyboard.pushText("R");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport(profiles);
    EXPECT_NE(output.written.find("                              P253        -    254\n"), std::string::npos);
    EXPECT_NE(output.written.find("                              P299        -    254\n\f"), std::string::npos);
    EXPECT_EQ(profiles.first, nullptr);
}

// Twelve characters typed, then Backspace and Left arrow: nine kept, two taken back.
TEST_F(UsersReport, PromptEditing) {
    addProfile("X");
    console.keyboard.pushText("ABCDEFGHIJKL");
    console.keyboard.pushKey(fake::keyOf(plat::kScanBackspace, 8));
    console.keyboard.pushKey(fake::keyOf(plat::kScanLeft, 0));
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport(profiles);
    EXPECT_EQ(console.stream.text, kPromptText + "ABCDEFGHI\b \b\b \b\n\n");
    EXPECT_EQ(output.opened, std::vector<std::string>{"ABCDEFG"});
}

// Control characters are not taken; a character typed as UTF-8 counts as one of the nine and is
// kept, echoed and erased whole, so the name is the host text as typed.
TEST_F(UsersReport, PromptTakesCharactersAsTypedAndNoControlCharacters) {
    addProfile("X");
    for (const uint16_t control : {fake::keyOf(0x0F, 9), fake::kKeyEscape, fake::keyOf(0x2E, 3),
                                   fake::keyOf(0x2B, 0x1C), fake::keyOf(0x0E, 0x7F)})
        console.keyboard.pushKey(control);
    console.keyboard.pushText("r");
    console.keyboard.pushTyped(0x0082, "\xc3\xa9");      // é, a code page 437 character
    console.keyboard.pushTyped(0x00FE, "\xe2\x82\xac");  // the euro sign, which has no cell
    console.keyboard.pushText("ABCDEFGH");
    console.keyboard.pushKey(fake::keyOf(plat::kScanBackspace, 8));
    console.keyboard.pushKey(fake::keyOf(plat::kScanBackspace, 8));
    console.keyboard.pushTyped(0x0084, "\xc3\xa4");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport(profiles);
    EXPECT_EQ(console.stream.text, kPromptText +
                                       "r\xc3\xa9\xe2\x82\xac"
                                       "ABCDEF\b \b\b \b\xc3\xa4\n\n");
    EXPECT_EQ(output.opened, std::vector<std::string>{"r\xc3\xa9\xe2\x82\xac"
                                                      "ABCD\xc3\xa4"});
}

TEST_F(UsersReport, UnopenableDestinationWritesNothingAndFreesTheList) {
    addProfile("X");
    addProfile("Y");
    output.refuse = true;
    console.keyboard.pushText("PRN");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport(profiles);
    EXPECT_EQ(console.stream.text, kPromptText + "PRN\n\n");
    EXPECT_EQ(output.written, "");
    EXPECT_EQ(output.closes, 0);
    EXPECT_EQ(profiles.first, nullptr);
}

}  // namespace
