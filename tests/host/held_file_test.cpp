// A file held shut to others keeps its position and length in the host and is read through
// a read-ahead window: every call must still answer exactly what the plain calls answer.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "platform/host/posix_files.h"
#include "run_program.h"

namespace {

using testhost::readFile;
using testhost::ScratchDir;
using testhost::writeFile;

constexpr uint8_t kHeldMode = 0x92;        // read/write, deny all, not inherited
constexpr uint8_t kPlainMode = 0xC2;       // read/write, deny none, not inherited
constexpr uint8_t kSharedReadMode = 0xC0;  // read, deny none, not inherited: others may write

// Another program writes bytes at offset: its open waits while a lease is held.
void writeFromAnotherProcess(const std::string& path, off_t offset, const std::string& bytes) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool ok = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct Rng {
    uint64_t state;
    uint32_t below(uint32_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>((state >> 33) % bound);
    }
};

std::string pattern(size_t length, uint32_t salt) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 131 + salt) % 251);
    return text;
}

// The same calls on a held handle and on a plain one, over two copies of one file.
TEST(HeldFile, AnswersEveryCallLikeThePlainCalls) {
    ScratchDir dir;
    const std::string heldPath = dir / "held";
    const std::string plainPath = dir / "plain";
    const std::string start = pattern(200 * 1024, 7);  // larger than the read-ahead window
    writeFile(heldPath, start);
    writeFile(plainPath, start);
    host::PosixFiles files;
    const int held = files.open(heldPath.c_str(), kHeldMode);
    const int plain = files.open(plainPath.c_str(), kPlainMode);
    ASSERT_GE(held, 0);
    ASSERT_GE(plain, 0);

    constexpr uint32_t kCounts[] = {0, 1, 17, 128, 400, 1024, 2048, 65536, 65537, 70000};
    std::vector<char> a(80 * 1024), b(80 * 1024);
    Rng rng{12345};
    for (int step = 0; step < 20000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const uint32_t op = rng.below(12);
        if (op == 10) {
            // A move and a read in one call, the bytes maybe handed out where the host holds them.
            const int64_t offset = static_cast<int64_t>(rng.below(260 * 1024)) - 4 * 1024;
            const uint32_t count = kCounts[rng.below(std::size(kCounts))];
            const uint8_t* heldBytes = nullptr;
            const uint8_t* plainBytes = nullptr;
            const int32_t heldGot = files.readAt(held, offset, a.data(), count, heldBytes);
            const int32_t plainGot = files.readAt(plain, offset, b.data(), count, plainBytes);
            ASSERT_EQ(heldGot, plainGot);
            if (heldGot > 0) {
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(heldBytes), static_cast<size_t>(heldGot)),
                          std::string(reinterpret_cast<const char*>(plainBytes), static_cast<size_t>(plainGot)));
            }
        } else if (op == 11) {
            // A write at the end, from an end of at least lowest on.
            const uint32_t count = kCounts[rng.below(6)];
            const int64_t lowest = rng.below(2) == 0 ? 0 : static_cast<int64_t>(rng.below(300 * 1024));
            const std::string bytes = pattern(count, static_cast<uint32_t>(step));
            ASSERT_EQ(files.writeAtEnd(held, bytes.data(), count, lowest, INT32_MAX),
                      files.writeAtEnd(plain, bytes.data(), count, lowest, INT32_MAX));
        } else if (op < 4) {
            const int whence = static_cast<int>(rng.below(3));
            const int64_t offset = static_cast<int64_t>(rng.below(2 * 260 * 1024)) - 260 * 1024;
            const int64_t heldAt = files.seek(held, offset, whence);
            const uint16_t heldCode = files.lastError().code;
            const int64_t plainAt = files.seek(plain, offset, whence);
            ASSERT_EQ(heldAt, plainAt);
            if (heldAt < 0) {
                ASSERT_EQ(heldCode, files.lastError().code);
            }
        } else if (op < 8) {
            const uint32_t count = kCounts[rng.below(std::size(kCounts))];
            const int32_t heldGot = files.read(held, a.data(), count);
            const int32_t plainGot = files.read(plain, b.data(), count);
            ASSERT_EQ(heldGot, plainGot);
            if (heldGot > 0) {
                ASSERT_EQ(std::string(a.data(), static_cast<size_t>(heldGot)),
                          std::string(b.data(), static_cast<size_t>(plainGot)));
            }
        } else {
            const uint32_t count = op == 8 ? kCounts[rng.below(6)] : 400;
            const std::string bytes = pattern(count, static_cast<uint32_t>(step));
            ASSERT_EQ(files.write(held, bytes.data(), count), files.write(plain, bytes.data(), count));
            // Nothing is kept back: the file holds every byte as soon as the call returns.
            if (step % 97 == 0) {
                ASSERT_EQ(readFile(heldPath), readFile(plainPath));
            }
        }
        ASSERT_EQ(files.seek(held, 0, plat::kSeekCurrent), files.seek(plain, 0, plat::kSeekCurrent));
    }
    EXPECT_EQ(readFile(heldPath), readFile(plainPath));

    // A duplicate shares the descriptor's offset, so the kernel must have the position.
    files.seek(held, 4321, plat::kSeekStart);
    files.seek(plain, 4321, plat::kSeekStart);
    const int heldCopy = files.dup(held);
    const int plainCopy = files.dup(plain);
    ASSERT_GE(heldCopy, 0);
    EXPECT_EQ(files.read(heldCopy, a.data(), 64), files.read(plainCopy, b.data(), 64));
    EXPECT_EQ(std::string(a.data(), 64), std::string(b.data(), 64));
    EXPECT_EQ(files.seek(held, 0, plat::kSeekCurrent), files.seek(plain, 0, plat::kSeekCurrent));
    for (int handle : {held, plain, heldCopy, plainCopy}) EXPECT_EQ(files.close(handle), 0);
}

// A read that moves first hands out the bytes where the window holds them whole; one across the
// window's end, a short last record and one before the start take the plain calls' way.
TEST(HeldFile, ReadAtHandsOutOnlyWhatTheWindowHoldsWhole) {
    ScratchDir dir;
    const std::string path = dir / "records";
    const std::string content = pattern(100 * 1024 + 300, 11);
    writeFile(path, content);
    host::PosixFiles files;
    const int held = files.open(path.c_str(), kHeldMode);
    ASSERT_GE(held, 0);
    struct Case {
        const char* what;
        int64_t offset;
        uint32_t count;
        int32_t got;
        bool inWindow;
    };
    const Case cases[] = {
        {"the first read fills the window", 0, 1024, 1024, false},
        {"a record inside it", 5 * 1024, 1024, 1024, true},
        {"the last record it holds whole", 63 * 1024, 1024, 1024, true},
        {"a record across its end", 64 * 1024 - 100, 1024, 1024, false},
        {"a record in the window filled from there", 64 * 1024 + 924, 1024, 1024, true},
        {"the short last record", 100 * 1024, 1024, 300, false},
        {"past the end", 200 * 1024, 1024, 0, false},
        {"before the start", -1, 1024, plat::kMoveFailed, false},
    };
    std::vector<uint8_t> buffer(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t* bytes = nullptr;
        ASSERT_EQ(files.readAt(held, c.offset, buffer.data(), c.count, bytes), c.got);
        EXPECT_EQ(bytes != buffer.data(), c.inWindow);
        if (c.got > 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(c.got)),
                      content.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.got)));
            EXPECT_EQ(files.seek(held, 0, plat::kSeekCurrent), c.offset + c.got);
        }
    }
    EXPECT_EQ(files.close(held), 0);
}

// A seek before the start fails as lseek does and leaves the position where it was.
TEST(HeldFile, SeekBeforeTheStartFailsAndKeepsThePosition) {
    ScratchDir dir;
    const std::string path = dir / "file";
    writeFile(path, pattern(1000, 3));
    host::PosixFiles files;
    const int held = files.open(path.c_str(), kHeldMode);
    ASSERT_GE(held, 0);
    ASSERT_EQ(files.seek(held, 600, plat::kSeekStart), 600);
    EXPECT_EQ(files.seek(held, -601, plat::kSeekCurrent), -1);
    const uint16_t heldCode = files.lastError().code;
    EXPECT_EQ(files.seek(held, -1001, plat::kSeekEnd), -1);
    EXPECT_EQ(files.seek(held, 0, plat::kSeekCurrent), 600);
    files.close(held);

    const int plain = files.open(path.c_str(), kPlainMode);
    ASSERT_GE(plain, 0);
    files.seek(plain, 600, plat::kSeekStart);
    EXPECT_EQ(files.seek(plain, -601, plat::kSeekCurrent), -1);
    EXPECT_EQ(files.lastError().code, heldCode);
    files.close(plain);
}

// A file others may write is read ahead under a read lease: a writer that comes (its open held
// back until the lease is given up) or one that was there first must never be read past.
TEST(HeldFile, ReadAheadOfASharedFileNeverHidesAWriter) {
    ScratchDir dir;
    const std::string path = dir / "export";
    {
        writeFile(path, "probe");
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const bool leases = fcntl(fd, F_SETLEASE, F_RDLCK) == 0 || errno != EINVAL;
        ::close(fd);
        if (!leases) GTEST_SKIP() << "no read leases on this file system";
    }
    struct Case {
        const char* name;
        bool writerFirst;  // a writer holds the file open before it is opened for reading
    };
    for (const Case c : {Case{"writer comes later", false}, Case{"writer was there first", true}}) {
        SCOPED_TRACE(c.name);
        Rng rng{99};
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::string content = pattern(200 * 1024, static_cast<uint32_t>(round));
            writeFile(path, content);
            const int early = c.writerFirst ? ::open(path.c_str(), O_WRONLY) : -1;
            host::PosixFiles files;
            const int handle = files.open(path.c_str(), kSharedReadMode);
            ASSERT_GE(handle, 0);
            EXPECT_EQ(fcntl(handle, F_GETLEASE), c.writerFirst ? F_UNLCK : F_RDLCK);
            plat::HeldState* window = files.heldState(handle);

            const uint32_t start = rng.below(100 * 1024);
            std::vector<char> got(4096);
            ASSERT_EQ(files.seek(handle, start, 0), start);
            ASSERT_EQ(files.read(handle, got.data(), 100), 100);
            EXPECT_EQ(std::string(got.data(), 100), content.substr(start, 100));
            // While the lease holds, the window the host shares serves what it holds.
            const uint8_t* served = nullptr;
            ASSERT_EQ(fileReadInWindow(window, static_cast<int32_t>(start), 100, served), !c.writerFirst);
            if (served != nullptr) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(served), 100), content.substr(start, 100));
            }

            // New bytes within what a window filled by that read would hold.
            const uint32_t at = start + 100 + rng.below(30000);
            const std::string fresh = pattern(2000, static_cast<uint32_t>(round) + 1000);
            if (c.writerFirst) {
                ASSERT_EQ(pwrite(early, fresh.data(), fresh.size(), at), static_cast<ssize_t>(fresh.size()));
            } else {
                writeFromAnotherProcess(path, at, fresh);
            }
            content.replace(at, fresh.size(), fresh);
            // The first read after the writer moves first, or seeks and reads, or is one through the
            // shared window (which the writer's coming must have shut), in turn.
            if (round % 3 != 1) {
                const uint8_t* bytes = nullptr;
                if (round % 3 == 0 || !fileReadInWindow(window, static_cast<int32_t>(at - 50), 4096, bytes)) {
                    ASSERT_EQ(files.readAt(handle, at - 50, got.data(), 4096, bytes), 4096);
                }
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4096), content.substr(at - 50, 4096));
            } else {
                ASSERT_EQ(files.seek(handle, at - 50, 0), at - 50);
                ASSERT_EQ(files.read(handle, got.data(), 4096), 4096);
                EXPECT_EQ(std::string(got.data(), 4096), content.substr(at - 50, 4096));
            }
            EXPECT_EQ(files.close(handle), 0);
            if (early >= 0) ::close(early);
        }
    }
}

}  // namespace
