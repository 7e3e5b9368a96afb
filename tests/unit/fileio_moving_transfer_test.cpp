// The reads and writes that move first (fileReadAt, fileAppend): each answers and records what
// the seek and the transfer it stands for would, the bytes read maybe left where the file
// services hold them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/file_watcher.h"
#include "platform/fake/fake_files.h"
#include "platform/platform.h"

namespace {

using fake::FileOp;

constexpr char kReason[] = "Input/output error";

class Failures final : public FileWatcher {
public:
    bool failed(const char* verb, const char* path, const std::string& reason) override {
        told.push_back(std::string(verb) + " " + path + ": " + reason);
        return false;
    }
    bool recovered(const char*) override { return false; }
    void windowShown(const char*, const char*) override {}
    void windowClosed(WindowAnswer) override {}
    void gaveUp(GiveUp) override {}

    std::vector<std::string> told;
};

class MovingTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::services();
        plat::Services s = saved_;
        s.files = &files;
        plat::install(s);
        fileRestart();
        fileWatch(&failures);
    }
    void TearDown() override {
        fileWatch(nullptr);
        plat::install(saved_);
    }

    std::vector<FileOp> ops() const {
        std::vector<FileOp> made;
        for (const fake::FileCall& call : files.calls()) made.push_back(call.op);
        return made;
    }
    static fake::Fault withReason(fake::Fault fault) {
        fault.reason = kReason;
        return fault;
    }

    fake::FakeFileServices files;
    Failures failures;

private:
    plat::Services saved_;
};

TEST_F(MovingTransfer, ReadAtIsTheSeekAndTheRead) {
    files.addFile("F", std::string(200, 'a') + std::string(50, 'b'));
    const FileHandle h = fileOpen("F", plat::kModeReadWriteDenyAll);
    ASSERT_GE(h, 0);
    uint8_t buffer[100] = {};
    const uint8_t* bytes = nullptr;

    // A whole record is left where the file holds it; the short last one is copied.
    ASSERT_EQ(fileReadAt(h, 100, buffer, 100, bytes), 100);
    EXPECT_NE(bytes, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 100), std::string(100, 'a'));
    EXPECT_EQ(fileErrorState().code, 0);
    ASSERT_EQ(fileReadAt(h, 200, buffer, 100, bytes), 50);
    EXPECT_EQ(bytes, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 50), std::string(50, 'b'));
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);

    // A move that fails reads nothing and leaves the state as it was, its reason untold.
    files.addFault(withReason(fake::failPath(FileOp::Seek, "F", fake::kErrAccessDenied)));
    EXPECT_EQ(fileReadAt(h, 0, buffer, 100, bytes), -1);
    EXPECT_EQ(bytes, buffer);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);
    // A read that fails is recorded and told; a count the read refuses is refused after the move.
    files.addFault(withReason(fake::failPath(FileOp::Read, "F", fake::kErrLockViolation)));
    EXPECT_EQ(fileReadAt(h, 0, buffer, 100, bytes), -1);
    EXPECT_EQ(fileErrorState().code, fake::kErrLockViolation.code);
    EXPECT_EQ(fileReadAt(h, 0, buffer, 40000, bytes), -1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeInvalidFunction);
    EXPECT_EQ(bytes, buffer);

    EXPECT_EQ(failures.told, std::vector<std::string>{std::string("read F: ") + kReason});
    EXPECT_EQ(ops(), (std::vector<FileOp>{FileOp::Open, FileOp::Seek, FileOp::Read, FileOp::Seek, FileOp::Read,
                                          FileOp::Seek, FileOp::Seek, FileOp::Read, FileOp::Seek}));
    fileClose(h);
}

TEST_F(MovingTransfer, AppendIsTheSeekToTheEndAndTheWrite) {
    const FileHandle h = fileCreateNew("T", plat::kModeReadWriteDenyAll, nullptr);
    ASSERT_GE(h, 0);
    fileErrorState().code = plat::kCodeShortRead;

    // An end short of the lowest one asked for writes nothing and records nothing.
    EXPECT_EQ(fileAppend(h, "msg", 3, 4), -1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);
    ASSERT_EQ(fileWrite(h, "HEAD", 4), 4);
    ASSERT_EQ(fileSeek(h, 1, plat::kSeekStart), 1);
    EXPECT_EQ(fileAppend(h, "msg", 3, 4), 3);
    EXPECT_EQ(files.text("T"), "HEADmsg");

    fileErrorState().code = plat::kCodeShortRead;
    files.addFault(withReason(fake::failPath(FileOp::Seek, "T", fake::kErrAccessDenied)));
    EXPECT_EQ(fileAppend(h, "two", 3, 0), -1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);
    fake::Fault full = withReason(fake::shortTransfer(FileOp::Write, 1));
    files.addFault(full);
    EXPECT_EQ(fileAppend(h, "two", 3, 0), 1);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortWrite);
    EXPECT_EQ(files.text("T"), "HEADmsgt");

    EXPECT_EQ(failures.told, std::vector<std::string>{std::string("write T: ") + kReason});
    EXPECT_EQ(ops(), (std::vector<FileOp>{FileOp::Create, FileOp::Seek, FileOp::Write, FileOp::Seek, FileOp::Seek,
                                          FileOp::Write, FileOp::Seek, FileOp::Seek, FileOp::Write}));
    fileClose(h);
}

}  // namespace
