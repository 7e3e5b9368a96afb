/*
 * Runs the DOS-style file calls against real files in a scratch folder and checks what they
 * return, the error state they leave and what ends up on disk. The fixture puts its own
 * host::PosixFiles behind the calls before a test starts, and the tests then work through the free
 * functions and read failures from the shared fileErrorState(). The error table tests use no files
 * and call the errno translation directly. Where a rule concerns another program or a process-wide
 * limit, the test forks a child and learns the outcome through a pipe or the exit status.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "platform/host/error_table.h"
#include "platform/host/posix_files.h"
#include "platform/platform.h"
#include "run_program.h"

namespace {

using testhost::readFile;
using testhost::ScratchDir;
using testhost::writeFile;

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Services services;
        // Only the address is handed over, so the calls work just as long as this fixture lives.
        // gtest builds a new fixture for each test, and this replaces the previous one's address.
        services.files = &files;
        plat::install(services);
        // Comes after the install, so the restarted layer already has this test's service behind
        // it.
        fileRestart();
    }
    host::PosixFiles files;
    ScratchDir dir;
};

// Where the mark stands decides: with three bytes after it the file is cut there and those bytes
// go too, while with 289 bytes after it the mark stays as data. A run of 512 marks is trimmed down
// to an empty file.
TEST_F(FileLayer, OpenAppendTrimsTheEndMark) {
    struct Case {
        std::string contents;
        std::string expected;
    } cases[] = {
        {"abc\x1A", "abc"},
        {"abc\x1A"
         "def",
         "abc"},
        {std::string(10, 'x') + "\x1A" + std::string(289, 'y'), std::string(10, 'x') + "\x1A" + std::string(289, 'y')},
        {std::string(512, '\x1A'), ""},
        {"no mark here", "no mark here"},
        {std::string(256, 'a') + std::string(256, '\x1A'), std::string(256, 'a')},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "append.txt";
        writeFile(path, c.contents);
        // Mode 0x12 is read and write with others denied; 0x40, used further down, is read only
        // with nothing denied.
        const FileHandle handle = fileOpenAppend(path.c_str(), 0x12);
        ASSERT_GE(handle, 0);
        // A move by 0 from the current place reports the position: the handle must stand at the
        // end of the trimmed text, 3 for "abc" and 256 for the last case.
        EXPECT_EQ(fileSeek(handle, 0, plat::kSeekCurrent), static_cast<int32_t>(c.expected.size()));
        fileClose(handle);
        EXPECT_EQ(readFile(path), c.expected);
    }
}

TEST_F(FileLayer, OpenAppendCreatesAMissingFile) {
    const std::string path = dir / "new.txt";
    const FileHandle handle = fileOpenAppend(path.c_str(), 0x12);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(fileSeek(handle, 0, plat::kSeekCurrent), 0);
    EXPECT_STREQ(handleNameTable().name(handle), path.c_str());
    fileClose(handle);
    EXPECT_TRUE(testhost::exists(path));
}

TEST_F(FileLayer, ShortReadSetsCode40AndKeepsAction) {
    const std::string path = dir / "data";
    writeFile(path, std::string(500, 'd'));
    const FileHandle handle = fileOpen(path.c_str(), 0x12);
    ASSERT_GE(handle, 0);
    char buffer[400];
    EXPECT_EQ(fileRead(handle, buffer, 400), 400);
    EXPECT_EQ(fileErrorState().code, 0);
    // 400 of the 500 bytes are gone, so 100 come back. A short read returns its real count, not
    // -1, and only the code tells that it fell short.
    EXPECT_EQ(fileRead(handle, buffer, 400), 100);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);
    EXPECT_EQ(fileErrorState().action, 3);
    EXPECT_EQ(fileRead(handle, buffer, 400), 0);
    EXPECT_EQ(fileErrorState().code, plat::kCodeShortRead);
    fileSeek(handle, 0, plat::kSeekStart);
    EXPECT_EQ(fileRead(handle, buffer, 10), 10);
    // A full read clears the code but leaves the action of the earlier failure, so the action
    // means something only while the code is not 0.
    EXPECT_EQ(fileErrorState().code, 0);
    EXPECT_EQ(fileErrorState().action, 3);
    fileClose(handle);
}

TEST_F(FileLayer, ZeroLengthWriteSetsTheEnd) {
    const std::string path = dir / "cut";
    writeFile(path, std::string(50, 'c'));
    const FileHandle handle = fileOpen(path.c_str(), 0x12);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(fileSeek(handle, 10, plat::kSeekStart), 10);
    // A write of no bytes cuts the file at the current position, as in DOS: 50 bytes become 10.
    // Callers must not pass a count of 0 expecting nothing to happen.
    EXPECT_EQ(fileWrite(handle, "", 0), 0);
    fileClose(handle);
    EXPECT_EQ(readFile(path).size(), 10u);
}

// A duplicate shares the descriptor's offset: an append on the original after a write through
// the duplicate still goes to the end, not where the duplicate left the offset.
TEST_F(FileLayer, AppendAfterADuplicateWroteGoesToTheEnd) {
    const std::string path = dir / "appended";
    writeFile(path, "");
    const FileHandle handle = fileOpen(path.c_str(), 0x12);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(fileAppend(handle, std::string(100, 'a').data(), 100, 0), 100);
    const FileHandle copy = fileDup(handle);
    ASSERT_GE(copy, 0);
    ASSERT_EQ(fileSeek(copy, 0, plat::kSeekStart), 0);
    // The shared offset is now 2. An append that trusted it would overwrite the a's from there;
    // going to the end first gives 2 + 98 + 50 = 150 bytes.
    ASSERT_EQ(fileWrite(copy, "bb", 2), 2);
    ASSERT_EQ(fileAppend(handle, std::string(50, 'c').data(), 50, 0), 50);
    fileClose(copy);
    fileClose(handle);
    EXPECT_EQ(readFile(path), "bb" + std::string(98, 'a') + std::string(50, 'c'));
}

TEST_F(FileLayer, CloseOnlyClosesNamedHandlesOnce) {
    const std::string path = dir / "named";
    writeFile(path, "x");
    const FileHandle handle = fileOpen(path.c_str(), 0x40);
    ASSERT_GE(handle, 0);
    // The copy is entered in the name table under the same path, which is what allows fileClose to
    // close it.
    const FileHandle copy = fileDup(handle);
    ASSERT_GE(copy, 0);
    EXPECT_STREQ(handleNameTable().name(copy), path.c_str());
    fileClose(copy);
    EXPECT_FALSE(handleNameTable().holds(copy));
    EXPECT_TRUE(handleNameTable().holds(handle));
    char byte;
    EXPECT_EQ(fileRead(handle, &byte, 1), 1);  // the original stays open
    // Sevens are a marker: a close that touched the error state would replace them.
    fileErrorState() = {7, 7, 7, 7};
    fileClose(2);  // a standard handle: nothing happens
    EXPECT_EQ(fileErrorState().code, 7);
    fileClose(handle);
    // The first close dropped the name, so this one finds nothing to close. Without that rule it
    // could close a later file that was given the same number.
    fileClose(handle);
    EXPECT_EQ(fileErrorState().code, 7);
    EXPECT_EQ(handleNameTable().openCount(), 0);
}

TEST_F(FileLayer, CreateTruncatesAndNamesLongPaths) {
    // The last name alone is 124 characters long, and the name table must give back the whole path
    // uncut.
    const std::string path = dir / (std::string(120, 'n') + ".dat");
    writeFile(path, "old contents");
    const FileHandle handle = fileCreate(path.c_str(), 0x12, 0);
    ASSERT_GE(handle, 0);
    EXPECT_STREQ(handleNameTable().name(handle), path.c_str());
    EXPECT_EQ(fileWrite(handle, "new", 3), 3);
    fileClose(handle);
    // Without the truncation the three bytes would land on the old text and leave "new contents".
    EXPECT_EQ(readFile(path), "new");
}

TEST_F(FileLayer, ProbeIsAnExistenceTest) {
    writeFile(dir / "file", "f");
    EXPECT_EQ(fileProbe((dir / "missing").c_str()), kProbeNoMatch);
    EXPECT_EQ(fileProbe(""), kProbeNoMatch);
    EXPECT_TRUE(fileProbe(dir.path().c_str()) & plat::kAttrDirectory);
    EXPECT_EQ(fileProbe((dir / "file").c_str()) & plat::kAttrDirectory, 0);
    // The answer is a set of attribute bits, so existence is judged against kProbeNoMatch and not
    // against zero.
    EXPECT_NE(fileProbe((dir / "file").c_str()), kProbeNoMatch);
    EXPECT_NE(fileProbe((dir / "*").c_str()), kProbeNoMatch);  // a directory search: "*" matches "file"
    // The link's target does not exist, yet the name does: the probe must answer for the link
    // itself.
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    EXPECT_NE(fileProbe((dir / "dangling").c_str()), kProbeNoMatch);
}

TEST_F(FileLayer, FailuresCarryDosCodes) {
    EXPECT_EQ(fileOpen((dir / "missing").c_str(), 0x12), -1);
    EXPECT_EQ(fileErrorState().code, 2);
    EXPECT_EQ(fileErrorState().action, 3);
    // POSIX reports ENOENT both for a missing file and for a missing folder on the way. The host
    // has to tell them apart to give 2 for the first and 3 for the second.
    EXPECT_EQ(fileOpen((dir / "no/such/file").c_str(), 0x12), -1);
    EXPECT_EQ(fileErrorState().code, 3);
    EXPECT_EQ(fileOpen(dir.path().c_str(), 0x12), -1);
    EXPECT_EQ(fileErrorState().code, 5);
    // POSIX lets a folder be opened for reading, so this refusal needs a check of its own; the
    // read and write open above fails by itself with EISDIR.
    EXPECT_EQ(fileOpen(dir.path().c_str(), 0x40), -1);
    EXPECT_EQ(fileErrorState().code, 5);
    EXPECT_EQ(fileCreate(dir.path().c_str(), 0x12, 0), -1);
    EXPECT_EQ(fileErrorState().code, 5);
}

// A last name with * or ? is a DOS directory search; no file is ever opened or made under such
// a name, and the folder is left as it was.
TEST_F(FileLayer, WildcardNamesAreSearchedNeverMade) {
    writeFile(dir / "USERS", "u");
    writeFile(dir / "conf1.txt", "c");
    std::filesystem::create_directory(dir / "sub");
    struct Probe {
        const char* pattern;
        bool found;
    } probes[] = {
        {"*", true},      {"*.*", true},     {"*.TXT", true}, {"CONF?.TXT", true}, {"conf1.t?t", true},
        {"US?RS", true},  {"USERS??", true}, {"S*", true},    {"*.DAT", false},    {"CONF??.TXT", true},
        {"CONF?", false}, {"U?ERX", false},  {"X*", false},   {"su?/*", false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(fileProbe((dir / p.pattern).c_str()) != kProbeNoMatch, p.found) << p.pattern;
    EXPECT_TRUE(fileProbe((dir / "s*").c_str()) & plat::kAttrDirectory) << "the first match's attributes";

    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    struct Refusal {
        const char* name;
        uint16_t code;
    } refusals[] = {{"*", 2}, {"NEW?.DAT", 2}};
    // "*" does match files here, and opening it is refused all the same. Open and create fail with
    // different codes, 2 and 3, so the second check cannot pass on a code left by the first.
    for (const Refusal& r : refusals) {
        fileErrorState() = {};
        EXPECT_EQ(fileOpen((dir / r.name).c_str(), 0x12), -1) << r.name;
        EXPECT_EQ(fileErrorState().code, r.code) << r.name;
        EXPECT_EQ(fileCreate((dir / r.name).c_str(), 0x12, 0), -1) << r.name;
        EXPECT_EQ(fileErrorState().code, 3) << r.name;
        EXPECT_EQ(fileMakeDir((dir / r.name).c_str()), -1) << r.name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
    EXPECT_EQ(readFile(dir / "USERS"), "u");
}

// Counts that a 16-bit signed result cannot carry are refused before anything moves; the
// largest count that fits goes through.
TEST_F(FileLayer, CountsAboveTheSignedRangeAreRefused) {
    const std::string path = dir / "data";
    // Longer than the largest count tried, 65535, so a refusal cannot come from a lack of data.
    writeFile(path, std::string(70000, 'd'));
    // The w's differ from the file's d's: a refused write that still put bytes down would show in
    // the final comparison.
    std::vector<char> buffer(65536, 'w');
    for (const uint8_t mode : {uint8_t{0x12}, uint8_t{0x42}}) {  // held shut to others, and shared
        const FileHandle handle = fileOpen(path.c_str(), mode);
        ASSERT_GE(handle, 0);
        // As 16-bit signed results these would turn negative: 32768 reads as -32768, and 65535 as
        // -1, the failure value itself.
        for (const uint16_t count : {uint16_t{32768}, uint16_t{40000}, uint16_t{65534}, uint16_t{65535}}) {
            fileErrorState() = {};
            EXPECT_EQ(fileRead(handle, buffer.data(), count), -1) << count;
            EXPECT_EQ(fileErrorState().code, 1) << count;
            EXPECT_GT(fileErrorState().action, 2) << "never retried by itself";
            EXPECT_EQ(fileWrite(handle, buffer.data(), count), -1) << count;
            EXPECT_EQ(fileErrorState().code, 1) << count;
            EXPECT_EQ(fileSeek(handle, 0, plat::kSeekCurrent), 0) << "nothing moved";
        }
        EXPECT_EQ(fileRead(handle, buffer.data(), 32767), 32767);
        EXPECT_EQ(fileErrorState().code, 0);
        EXPECT_EQ(fileSeek(handle, 0, plat::kSeekCurrent), 32767);
        fileClose(handle);
    }
    EXPECT_EQ(readFile(path), std::string(70000, 'd'));
}

// What is read must be a regular file, and no open waits: a FIFO without a writer, a device.
// Written, a FIFO needs a reader already there.
TEST_F(FileLayer, NonRegularFilesAreRefusedWithoutWaiting) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    alarm(20);  // a regression would block in the open: end the test run instead of hanging
    for (const char* path : {fifo.c_str(), "/dev/null", "/dev/zero"}) {
        // Opening a FIFO read-only normally blocks until a writer comes, so mode 0x40 is the one
        // that would hang.
        for (const uint8_t mode : {uint8_t{0x12}, uint8_t{0x40}}) {
            fileErrorState() = {};
            EXPECT_EQ(fileOpen(path, mode), -1) << path << " mode " << int{mode};
            EXPECT_EQ(fileErrorState().code, 5) << path;
        }
    }
    const std::string link = dir / "link";
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    EXPECT_EQ(fileOpen(link.c_str(), 0x40), -1) << "a link is followed to what it names";
    // Cancels the pending alarm, which would otherwise kill the process during a later test.
    alarm(0);
    // A refused open must leave no entry in the name table.
    EXPECT_EQ(handleNameTable().openCount(), 0);
}

TEST(ErrorTable, ActionTwoOnlyForPassingConditions) {
    // 9999 is no errno on Linux, so the answer for unknown errors is also kept away from action 2.
    for (int e : {ENOENT, ENOTDIR, EMFILE, EACCES, EPERM, EISDIR, EBADF, ENOMEM, EEXIST, ENOSPC, 9999}) {
        EXPECT_GT(host::extendedErrorFor(e).action, 2) << e;
    }
    // A lock refused without waiting reports EAGAIN. It becomes 32, the sharing violation, with
    // action 2, since the holder may soon let go.
    EXPECT_EQ(host::extendedErrorFor(EAGAIN).code, 32);
    EXPECT_EQ(host::extendedErrorFor(EAGAIN).action, 2);
    EXPECT_EQ(host::extendedErrorFor(EWOULDBLOCK).code, 32);
    struct Case {
        int errnoValue;
        uint16_t code;
    } codes[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EPERM, 5},
                 {EISDIR, 5}, {EBADF, 6},   {ENOMEM, 8}, {EEXIST, 80}};
    for (const auto& c : codes) EXPECT_EQ(host::extendedErrorFor(c.errnoValue).code, c.code) << c.errnoValue;
}

TEST(ErrorTable, DeviceErrors) {
    using host::FileOp;
    // The operation matters as much as the errno: EIO gives 11 for a read, 10 for a write and 12
    // for an open. EROFS gives 0, so a device error is recognised by isDevice and not by a nonzero
    // deviceError.
    struct Case {
        int errnoValue;
        FileOp op;
        uint8_t device;
    } cases[] = {{EIO, FileOp::Read, 11},
                 {EIO, FileOp::Write, 10},
                 {EROFS, FileOp::Open, 0},
                 {ENXIO, FileOp::Open, 2},
                 {ENODEV, FileOp::Read, 2},
                 {ENOMEDIUM, FileOp::Write, 2},
                 // An open moves no data: general failure, not a read or write fault.
                 {EIO, FileOp::Open, 12},
                 {EIO, FileOp::Create, 12}};
    for (const auto& c : cases) {
        const auto device = host::deviceErrorFor(c.errnoValue, c.op);
        EXPECT_TRUE(device.isDevice);
        EXPECT_EQ(device.deviceError, c.device);
        EXPECT_EQ(device.flags, plat::kCriticalRetryAllowed);
    }
    EXPECT_FALSE(host::deviceErrorFor(ENOENT, FileOp::Open).isDevice);
}

// A second process holds the file until told to let go.
class Holder {
public:
    // Returns only once the child has reported its open. One pipe carries that report to the
    // parent, the other keeps the child waiting until letGo writes to it.
    Holder(const std::string& path, uint8_t mode) {
        int ready[2], release[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid_ = fork();
        if (pid_ == 0) {
            host::PosixFiles own;
            const int fd = own.open(path.c_str(), mode);
            char byte = fd >= 0 ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            // Leaves without running gtest's exit work a second time; the kernel closes the file,
            // and with it ends the hold.
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies early ends the read
        // below instead of leaving it waiting.
        close(ready[1]);
        close(release[0]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        close(ready[0]);
        release_ = release[1];
    }
    void letGo() {
        if (release_ < 0) return;
        (void)!write(release_, "x", 1);
        close(release_);
        release_ = -1;
        // The hold ends when the child exits, so waiting here lets the caller open the file right
        // away. The -1 set before makes a second call, such as the destructor's, do nothing.
        waitpid(pid_, nullptr, 0);
    }
    ~Holder() { letGo(); }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

TEST_F(FileLayer, DenyAllHolderRefusesEveryOtherOpenUntilItCloses) {
    const std::string path = dir / "shared";
    writeFile(path, "held");
    Holder holder(path, 0x12);
    for (uint8_t mode : {uint8_t{0x12}, uint8_t{0x40}}) {
        EXPECT_EQ(fileOpen(path.c_str(), mode), -1) << int(mode);
        EXPECT_EQ(fileErrorState().code, 32);
        EXPECT_EQ(fileErrorState().action, 2);
        EXPECT_STREQ(fileErrorText(), "Sharing violation");
    }
    EXPECT_EQ(fileCreate(path.c_str(), 0x12, 0), -1);
    // Create must be refused before it truncates, or the holder's file would already be empty.
    EXPECT_EQ(testhost::readFile(path), "held");
    holder.letGo();
    const FileHandle handle = fileOpen(path.c_str(), 0x12);
    EXPECT_GE(handle, 0);
    fileClose(handle);
}

TEST_F(FileLayer, DenyNoneHolderConflictsOnlyWithDenyAll) {
    const std::string path = dir / "shared";
    writeFile(path, "held");
    Holder holder(path, 0x40);
    const FileHandle reader = fileOpen(path.c_str(), 0x40);
    EXPECT_GE(reader, 0);
    // Closed first, so the conflict below can come only from the other process.
    fileClose(reader);
    // The holder denies nothing, but deny all cannot be granted while somebody else has the file
    // open.
    EXPECT_EQ(fileOpen(path.c_str(), 0x12), -1);
    EXPECT_EQ(fileErrorState().code, 32);
}

TEST_F(FileLayer, FileSizeLimitIsAShortWrite) {
    const std::string path = dir / "limited";
    // The size limit applies to a whole process, so it is set in a child and the other tests keep
    // theirs.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal kills a process that writes past the limit; ignored, it lets the
        // write return.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        host::PosixFiles own;
        plat::Services services;
        services.files = &own;
        plat::install(services);
        const FileHandle handle = fileCreate(path.c_str(), 0x12, 0);
        // The same through an append at the end of a held file.
        const FileHandle appended = fileCreate((path + "-appended").c_str(), 0x12, 0);
        char block[128] = {};
        // The limit lets 100 of the 128 bytes through, and the next write puts 0. Both are short
        // writes with code 39, not -1. The limit counts per file, so the appended file gets its
        // own 100.
        const int16_t put = fileWrite(handle, block, 128);
        const bool ok = put == 100 && fileErrorState().code == 39 && fileErrorState().action == 3 &&
                        fileWrite(handle, block, 128) == 0 && fileErrorState().code == 39 &&
                        fileAppend(appended, block, 128, 0) == 100 && fileErrorState().code == 39 &&
                        fileAppend(appended, block, 128, 0) == 0 && fileErrorState().code == 39;
        // gtest results recorded in the child would be lost, so the verdict travels as the exit
        // status.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path).size(), 100u);
}

}  // namespace
