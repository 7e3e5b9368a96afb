// The steps every switch shares: its parameters split at ';', the source that must be there and
// the target that must not, over in-memory files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/dospath.h"
#include "platform/fake/fake_directories.h"
#include "platform/fake/fake_files.h"
#include "run/switch_run.h"
#include "run/switch_steps.h"
#include "tests/support/fake_console.h"

namespace {

// The size of the vector passed in says how many parts are wanted. The last part takes the rest,
// separators included: "wc;7;a;b" with three parts gives "wc", "7" and "a;b". With two parts, "A;"
// is refused because its last part is empty.
TEST(SplitParameters, EachButTheLastEndsAtASeparatorAndNoneIsEmpty) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;  // empty: refused
        size_t count;
    };
    const Case cases[] = {
        {"A;B", {"A", "B"}, 2},
        {"A;B;C", {"A", "B;C"}, 2},
        {";B", {}, 2},
        {"A;", {}, 2},
        {"A", {}, 2},
        {"", {}, 2},
        {";", {}, 2},
        {"wc;7;base", {"wc", "7", "base"}, 3},
        {"wc;7;a;b", {"wc", "7", "a;b"}, 3},
        {"wc;7", {}, 3},
        {"wc;;base", {}, 3},
        {";7;base", {}, 3},
        {"wc;7;", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with old text, so a successful split has to overwrite each part.
        std::vector<std::string> parts(c.count, "old");
        const bool split = splitParameters(c.text, parts);
        EXPECT_EQ(split, !c.parts.empty());
        // After a refusal the contents of the parts are left unchecked, so callers can't rely on
        // them.
        if (split) {
            EXPECT_EQ(parts, c.parts);
        }
    }
}

// Sets up a source file, a folder, and a host folder that holds "OLD" and "Old", two names that
// differ only in case and so match the same DOS name.
class SourceAndTarget : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Services s = plat::services();
        s.files = &files;
        s.directories = &directories;
        plat::install(s);
        runBegin();
        files.addFile("SRC", std::string("x"));
        files.addDir("WC");
        directories.folders = {{"/c", {"OLD", "Old", "WC30"}}};
    }
    // The drive map is set globally; an empty one keeps a mapping from reaching later tests.
    void TearDown() override { dosPathsSet(DriveMap{}); }

    // Clears the printed text first, so that only the refusal from this call is compared.
    bool ready(const char* source, SwitchSource kind, const char* target) {
        console.stream.text.clear();
        return sourceAndTargetReady(switchPath("source", source), kind, switchPath("target", target));
    }

    fake::FakeConsole console;
    fake::FakeFileServices files;
    fake::FakeDirectories directories;
};

// The source is checked before the target: with GONE and SRC both at fault, only the message about
// GONE appears.
TEST_F(SourceAndTarget, RefusalsInTheirOrder) {
    struct Case {
        const char* source;
        SwitchSource kind;
        const char* target;
        std::string told;  // "" when both are ready
    };
    const Case cases[] = {
        {"SRC", SwitchSource::File, "NEW", ""},
        {"GONE", SwitchSource::File, "NEW", "(GONE) doesn't exist, conversion aborted...\n"},
        {"GONE", SwitchSource::File, "SRC", "(GONE) doesn't exist, conversion aborted...\n"},
        {"WC", SwitchSource::File, "NEW", ""},  // a folder is found by the probe too
        {"SRC", SwitchSource::File, "SRC", "(SRC) already exists, conversion aborted...\n"},
        {"SRC", SwitchSource::File, "WC", "(WC) already exists, conversion aborted...\n"},
        {"WC", SwitchSource::Folder, "NEW", ""},
        {"NOWC", SwitchSource::Folder, "NEW", "(NOWC) doesn't exist, conversion aborted...\n"},
        {"no/parent", SwitchSource::Folder, "NEW", ""},  // cannot be made: counts as there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.target);
        EXPECT_EQ(ready(c.source, c.kind, c.target), c.told.empty());
        EXPECT_EQ(console.stream.text, c.told);
    }
    // A folder source is tested by trying to make it. NOWC can be made, so it wasn't there; WC and
    // no/parent can't be, so both count as present.
    EXPECT_FALSE(files.exists("NOWC")) << "the folder made to test it is removed again";
    EXPECT_FALSE(files.exists("NEW"));
}

// An ambiguous DOS path is refused as not existing, for the source and the target alike.
TEST_F(SourceAndTarget, AmbiguousPathsAreRefusedAsNotExisting) {
    DriveMap map;
    // Drive letters index the table from A, so C is entry 2.
    map.folders['C' - 'A'] = "/c";
    map.any = true;
    dosPathsSet(map);
    files.addDir("/c");
    // The files repeat the names in the directory listing, so both fakes describe the same folder.
    files.addFile("/c/OLD", std::string("1"));
    files.addFile("/c/Old", std::string("2"));
    files.addDir("/c/WC30");
    // "wc30" matches only WC30 and is found despite its case. "new" matches nothing and is
    // accepted as a free target name.
    EXPECT_TRUE(ready("c:\\wc30", SwitchSource::Folder, "C:\\new")) << "a name that matches one is mapped";
    EXPECT_FALSE(ready("C:\\old", SwitchSource::File, "NEW"));
    EXPECT_EQ(console.stream.text, "(C:\\old) doesn't exist, conversion aborted...\n");
    // An ambiguous target gets the "doesn't exist" text, not "already exists", although files with
    // that name are there.
    EXPECT_FALSE(ready("SRC", SwitchSource::File, "C:\\OLD"));
    EXPECT_EQ(console.stream.text, "(C:\\OLD) doesn't exist, conversion aborted...\n");
}

}  // namespace
