/*
 * Turns DOS paths with a drive letter into host paths, matching each name against the folder
 * listings without regard to case. The table tests pass a drive map straight to dosResolve or
 * check what parseDriveMap makes of a setting. The last two tests take the way of a real start:
 * dosPathsLoad reads the environment and dosHostPath then works with the map it loaded. That
 * loaded map outlives a test, so the fixture empties it at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "fileio/dospath.h"
#include "platform/fake/fake_directories.h"
#include "tests/support/fake_console.h"

namespace {

class DosPathTest : public ::testing::Test {
protected:
    DosPathTest() {
        // Starts from the services already installed and replaces just the directories and the log
        // file; the console member is built before this body runs.
        plat::Services s = plat::services();
        s.directories = &dirs;
        s.logFile = &log;
        plat::install(s);
        // Each host folder with the names in it. "Mixed" and "mixed" differ in case alone, which
        // makes the ambiguous cases, and "notes.txt" has no listing of its own.
        dirs.folders = {
            {"/c", {"WC30", "cvn", "Mixed", "mixed", "notes.txt"}},
            {"/c/WC30", {"USERS", "utiexprt.exe"}},
            {"/c/cvn", {"main"}},
            {"/c/cvn/main", {"users", "Users.bak"}},
            {"/", {"srv"}},
        };
        map.folders['C' - 'A'] = "/c";
        map.folders['E' - 'A'] = "/nowhere";
        // A drive mapped to the root must not double the slash: R:\SRV becomes /srv.
        map.folders['R' - 'A'] = "/";
        // Set by hand because this map does not come from parseDriveMap, which sets it when a
        // drive is mapped.
        map.any = true;
    }
    ~DosPathTest() override { dosPathsSet(DriveMap{}); }

    fake::FakeConsole console;
    fake::FakeDirectories dirs;
    fake::FakeLogFile log;
    DriveMap map;
};

TEST_F(DosPathTest, NamesMatchedWithoutRegardToCase) {
    struct Case {
        const char* typed;
        DosPathKind kind;
        const char* host;
    };
    // Doubled and trailing separators are dropped, and ".." stays in the path unfolded. Two names
    // that differ in case alone are ambiguous even when one is typed exactly.
    const Case cases[] = {
        {"C:\\WC30\\USERS", DosPathKind::Mapped, "/c/WC30/USERS"},
        {"c:\\wc30\\users", DosPathKind::Mapped, "/c/WC30/USERS"},
        {"C:/Wc30/uSeRs", DosPathKind::Mapped, "/c/WC30/USERS"},
        {"C:\\CVN\\MAIN\\USERS", DosPathKind::Mapped, "/c/cvn/main/users"},
        {"C:\\CVN\\MAIN\\USERS.BAK", DosPathKind::Mapped, "/c/cvn/main/Users.bak"},
        // A new target keeps the case it was typed in, in the folder found before it.
        {"C:\\CVN\\MAIN\\NewUsers", DosPathKind::Mapped, "/c/cvn/main/NewUsers"},
        {"C:\\NEW\\Sub\\X", DosPathKind::Mapped, "/c/NEW/Sub/X"},
        {"C:\\NOTES.TXT\\X", DosPathKind::Mapped, "/c/notes.txt/X"},
        {"C:\\\\WC30\\", DosPathKind::Mapped, "/c/WC30"},
        {"C:", DosPathKind::Mapped, "/c"},
        {"C:\\", DosPathKind::Mapped, "/c"},
        {"C:\\WC30\\..\\cvn", DosPathKind::Mapped, "/c/WC30/../cvn"},
        {"E:\\A\\B", DosPathKind::Mapped, "/nowhere/A/B"},
        {"R:\\SRV", DosPathKind::Mapped, "/srv"},
        {"C:\\MIXED", DosPathKind::Ambiguous, ""},
        {"C:\\mixed\\X", DosPathKind::Ambiguous, ""},
        // Not a mapped drive: as it stands.
        {"D:\\WC30", DosPathKind::Plain, "D:\\WC30"},
        {"/c/WC30", DosPathKind::Plain, "/c/WC30"},
        {"wc30", DosPathKind::Plain, "wc30"},
        {"C", DosPathKind::Plain, "C"},
        {"CC:\\WC30", DosPathKind::Plain, "CC:\\WC30"},
        {"1:\\WC30", DosPathKind::Plain, "1:\\WC30"},
        {"", DosPathKind::Plain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A value that no case expects, so the empty path also proves that the result was written.
        std::string host = "unset";
        EXPECT_EQ(dosResolve(map, c.typed, &host), c.kind);
        if (c.kind != DosPathKind::Ambiguous) {
            EXPECT_EQ(host, c.host);
        }
    }
}

TEST_F(DosPathTest, NoLookupBeyondTheFirstMissingName) {
    std::string host;
    dosResolve(map, "C:\\NEW\\SUB\\X", &host);
    // "NEW" is not in /c, so the rest is joined as typed and no other folder is listed.
    EXPECT_EQ(dirs.listed, (std::vector<std::string>{"/c"}));
}

TEST_F(DosPathTest, SettingParsed) {
    struct Case {
        const char* setting;
        int bad;
        const char* c;
        const char* d;
    };
    // Empty entries between semicolons are not counted as bad, and the later of two entries for a
    // drive wins. The four bad ones in a row are a two-letter drive, an empty folder, a missing
    // letter and a digit.
    const Case cases[] = {
        {"C=/srv/bbs/c;D=/mnt/cdrom", 0, "/srv/bbs/c", "/mnt/cdrom"},
        {"c=/x", 0, "/x", ""},
        {";;C=/x;", 0, "/x", ""},
        {"C=/a;C=/b", 0, "/b", ""},
        {"C=rel/dir", 0, "rel/dir", ""},
        {"C:/x;D=/y", 1, "", "/y"},
        {"CD=/x;C=;=x;1=/z", 4, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        int bad = -1;
        const DriveMap m = parseDriveMap(c.setting, &bad);
        EXPECT_EQ(bad, c.bad);
        EXPECT_EQ(m.folders['C' - 'A'], c.c);
        EXPECT_EQ(m.folders['D' - 'A'], c.d);
        EXPECT_EQ(m.any, *c.c != '\0' || *c.d != '\0');
    }
}

TEST_F(DosPathTest, WithoutTheSettingNothingIsLookedAt) {
    dosPathsLoad();
    std::string host;
    EXPECT_TRUE(dosHostPath("C:\\WC30\\USERS", &host));
    EXPECT_EQ(host, "C:\\WC30\\USERS");
    EXPECT_TRUE(dirs.listed.empty());
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(DosPathTest, SettingReadAtStartUpAndBadEntriesTold) {
    // One bad entry costs one warning and does not stop the good one from being used.
    console.process.env["ZANTEX_DRIVES"] = "C=/c;bogus";
    dosPathsLoad();
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("ZANTEX_DRIVES"), std::string::npos);
    std::string host;
    EXPECT_TRUE(dosHostPath("c:\\wc30\\users", &host));
    EXPECT_EQ(host, "/c/WC30/USERS");
    // An ambiguous name makes the call fail, where an unmapped path returns true with its text
    // unchanged.
    EXPECT_FALSE(dosHostPath("C:\\Mixed\\NEW", &host));
}

}  // namespace
