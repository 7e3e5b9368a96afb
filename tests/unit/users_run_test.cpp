// The user conversion over the fake console, with an in-memory file service and report device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_console.h"
#include "platform/platform.h"
#include "users/convert.h"
#include "users/level_report.h"
#include "users/profiles.h"

namespace {

// Files as byte strings; a size limit turns writes beyond it into short writes.
class MemoryFiles : public plat::FileServices {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, bool> dirs;
    size_t sizeLimit = SIZE_MAX;
    int reads = 0;

    int open(const char* path, uint8_t) override {
        if (!files.count(path)) return fail(2);
        handles_[next_] = {path, 0};
        return next_++;
    }
    int create(const char* path, uint8_t) override {
        if (dirs.count(path)) return fail(5);
        files[path].clear();
        handles_[next_] = {path, 0};
        return next_++;
    }
    int32_t read(int handle, void* buffer, uint32_t count) override {
        ++reads;
        Open& h = handles_.at(handle);
        const std::string& data = files[h.path];
        const size_t got = h.position >= data.size() ? 0 : std::min<size_t>(count, data.size() - h.position);
        std::memcpy(buffer, data.data() + h.position, got);
        h.position += got;
        return static_cast<int32_t>(got);
    }
    int32_t write(int handle, const void* buffer, uint32_t count) override {
        Open& h = handles_.at(handle);
        std::string& data = files[h.path];
        const size_t room = h.position >= sizeLimit ? 0 : sizeLimit - h.position;
        const size_t put = std::min<size_t>(count, room);
        if (data.size() < h.position + put) data.resize(h.position + put, '\0');
        data.replace(h.position, put, static_cast<const char*>(buffer), put);
        h.position += put;
        return static_cast<int32_t>(put);
    }
    int64_t seek(int handle, int64_t offset, int whence) override {
        Open& h = handles_.at(handle);
        const int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<int64_t>(h.position)
                                                           : static_cast<int64_t>(files[h.path].size());
        if (base + offset < 0) return fail(25);
        h.position = static_cast<size_t>(base + offset);
        return base + offset;
    }
    int close(int handle) override { return handles_.erase(handle) ? 0 : fail(6); }
    int dup(int) override { return fail(1); }
    int probe(const char* path) override {
        if (dirs.count(path)) return 0x10;
        return files.count(path) ? 0x20 : -1;
    }
    int makeDir(const char*) override { return -1; }
    int removeDir(const char*) override { return -1; }
    int removeFile(const char*) override { return -1; }
    plat::ExtendedError lastError() override { return error_; }
    plat::CriticalErrorHandler setCriticalErrorHandler(plat::CriticalErrorHandler h) override { return h; }

    size_t openCount() const { return handles_.size(); }

private:
    struct Open {
        std::string path;
        size_t position;
    };
    int fail(uint16_t code) {
        error_ = {code, 1, 1, 1};
        return -1;
    }
    std::map<int, Open> handles_;
    int next_ = 5;
    plat::ExtendedError error_;
};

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

    plat::TextOutput* open(const char* name) override {
        opened.emplace_back(name);
        if (refuse) return nullptr;
        auto* output = new Output;
        output->into = &written;
        return output;
    }
    void close(plat::TextOutput* output) override {
        ++closes;
        delete output;
    }
};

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
        plat::install(s);
        clearProfiles();
    }
    void TearDown() override { clearProfiles(); }

    std::string screenRow(int row) const {
        std::string text;
        const uint8_t* cells = console.video.cells();
        for (int col = 0; col < plat::kScreenColumns; ++col) text += static_cast<char>(cells[2 * (row * plat::kScreenColumns + col)]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    fake::FakeConsole console;
    MemoryFiles files;
    RecordingOutput output;
};

// The count is drawn at the column behind "Processing . . . " of its row, record after record,
// blank names included; record 0 is a user like any other.
TEST_F(UsersConversion, CountRedrawnInPlace) {
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 0; i < 13; ++i) users.push_back({i == 5 ? "" : "User" + std::to_string(i), "P"});
    files.files["SRC"] = sourceFile(users);
    console.keyboard.pushKey(fake::kKeyEnter);
    convertUsers("SRC;DST");

    EXPECT_EQ(console.stream.text,
              "Processing . . . 12345678910111213\nFinished!\n\n"
              "Ready to write security profile -> security level report.\n"
              "File or device to write report to:  \n\n");
    EXPECT_EQ(screenRow(0), "Processing . . . 13");
    EXPECT_EQ(files.files["DST"].size(), 400u * 13);
    EXPECT_EQ(files.files["DST"].substr(400, 6), "USER0 ");
    EXPECT_EQ(files.openCount(), 0u) << "both files closed";
    EXPECT_TRUE(output.opened.empty()) << "an empty answer opens nothing";
    EXPECT_EQ(profileList(), nullptr);
}

// A record length of 0 would make every read succeed; the file is refused instead, and so is
// one that claims more than the buffer holds. Nothing is read past the length bytes.
TEST_F(UsersConversion, UnusableRecordLengthsAreRefusedWithoutReading) {
    for (int length : {0, 1, 13, 4855, 65535}) {
        std::string file = sourceFile({{"Ann", "P"}});
        file[12] = static_cast<char>(length & 0xFF);
        file[13] = static_cast<char>(length >> 8);
        files.files["SRC"] = file;
        files.files.erase("DST");
        files.reads = 0;
        console.stream.text.clear();
        convertUsers("SRC;DST");
        EXPECT_EQ(console.stream.text, "Unable to initialize file...\n") << length;
        EXPECT_EQ(files.files["DST"], "") << length;
        EXPECT_LE(files.reads, 1) << length;
        EXPECT_EQ(files.openCount(), 0u) << length;
    }
}

TEST_F(UsersConversion, ShortWriteEndsTheLoopAndTheReportFollows) {
    files.files["SRC"] = sourceFile({{"Ann", "A"}, {"Bea", "B"}, {"Cy", "C"}});
    files.sizeLimit = 1000;
    console.keyboard.pushText("R");
    console.keyboard.pushKey(fake::kKeyEnter);
    convertUsers("SRC;DST");
    EXPECT_EQ(console.stream.text,
              "Processing . . . 12\nUnable to add record to (DST), aborting...\nFinished!\n\n"
              "Ready to write security profile -> security level report.\n"
              "File or device to write report to:  R\n\n");
    EXPECT_EQ(files.files["DST"].size(), 1000u);
    ASSERT_EQ(output.opened, std::vector<std::string>{"R"});
    EXPECT_NE(output.written.find(" A           -      1\n"), std::string::npos);
    EXPECT_NE(output.written.find(" B           -      2\n"), std::string::npos) << "the failed user's profile is listed";
}

class UsersReport : public UsersConversion {
protected:
    void addProfile(const std::string& name) {
        levelForProfile(reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint16_t>(name.size()));
    }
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
    writeLevelReport();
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
    EXPECT_EQ(profileList(), nullptr);
}

TEST_F(UsersReport, LevelsOfThreeDigits) {
    for (int i = 0; i < 300; ++i) addProfile("P" + std::to_string(i));
    console.keyboard.pushText("R");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport();
    EXPECT_NE(output.written.find("                              P253        -    254\n"), std::string::npos);
    EXPECT_NE(output.written.find("                              P299        -    254\n\f"), std::string::npos);
    EXPECT_EQ(profileList(), nullptr);
}

// Twelve characters typed, then Backspace and Left arrow: nine kept, two taken back.
TEST_F(UsersReport, PromptEditing) {
    addProfile("X");
    console.keyboard.pushText("ABCDEFGHIJKL");
    console.keyboard.pushKey(fake::keyOf(plat::kScanBackspace, 8));
    console.keyboard.pushKey(fake::keyOf(plat::kScanLeft, 0));
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport();
    EXPECT_EQ(console.stream.text,
              "Ready to write security profile -> security level report.\n"
              "File or device to write report to:  ABCDEFGHI\b \b\b \b\n\n");
    EXPECT_EQ(output.opened, std::vector<std::string>{"ABCDEFG"});
}

TEST_F(UsersReport, UnopenableDestinationWritesNothingAndFreesTheList) {
    addProfile("X");
    addProfile("Y");
    output.refuse = true;
    console.keyboard.pushText("PRN");
    console.keyboard.pushKey(fake::kKeyEnter);
    writeLevelReport();
    EXPECT_EQ(console.stream.text,
              "Ready to write security profile -> security level report.\n"
              "File or device to write report to:  PRN\n\n");
    EXPECT_EQ(output.written, "");
    EXPECT_EQ(output.closes, 0);
    EXPECT_EQ(profileList(), nullptr);
}

}  // namespace
