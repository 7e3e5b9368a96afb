// How the DOSBox bridge lays out its drives, on real folders (no emulator needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosbox/dos_names.h"
#include "dosbox/drive_plan.h"
#include "dosbox/tool_search.h"
#include "platform/host/host_directories.h"
#include "platform/platform.h"
#include "run_program.h"

namespace {

using testhost::ScratchDir;
using testhost::writeFile;

namespace fs = std::filesystem;

// A DOS name here is a base of one to eight characters with, optionally, one dot and an extension
// of one to three. "$#&'()-@.^_~" fills both limits with punctuation that is allowed, while
// "LONGNAME9.TXT" is one character over in the base and "NAME.TEXT" one over in the extension.
// Lower case passes, since DOS ignores case.
TEST(DosNames, OnlyWhatDosShowsAsItIs) {
    struct Case {
        const char* name;
        bool dos;
    } cases[] = {
        {"UTIMSGS.TXT", true},    {"utimsgs.txt", true}, {"WC30", true},   {"A~1", true},   {"$#&'()-@.^_~", true},
        {"LONGNAME9.TXT", false}, {"NAME.TEXT", false},  {"A.B.C", false}, {".TXT", false}, {"NAME.", false},
        {"WC 30", false},         {"100%.TXT", false},   {"A+B", false},   {"", false},     {"caf\xC3\xA9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge::isDosName(c.name), c.dos) << c.name;
}

// A scratch tree: every folder of paths is made, every name with a '.' in its last part is a file.
class DrivePlanning : public ::testing::Test {
protected:
    // Only the directories service is supplied; the rest of services stays as default-constructed.
    // The pointer refers to a member of the fixture, so it stays valid for the whole test body.
    void SetUp() override {
        services.directories = &directories;
        plat::install(services);
    }
    // Puts default services back before the fixture's members are destroyed, so the installed
    // services do not keep pointing at a dead directories object.
    void TearDown() override { plat::install(plat::Services{}); }

    void make(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const fs::path full = dir / path;
            // The dot is looked for in the last part only, so "c/Wildcat Home" becomes a folder
            // and "tools/utiexprt-3.5.exe" a file.
            if (full.filename().string().find('.') != std::string::npos) {
                fs::create_directories(full.parent_path());
                // The suffix test is case-sensitive: only names ending in upper-case ".EXE" get
                // the "MZ" signature. "tools/utiexprt-3.5.exe" therefore holds no signature, which
                // is why its row in the table expects a copy named UTIEXPRT.COM.
                writeFile(full.string(), path.ends_with(".EXE") ? "MZ" : "\xB4\x4C\xCD\x21");
            } else {
                fs::create_directories(full);
            }
        }
    }
    // An empty path gives the scratch folder itself.
    std::string at(const std::string& path) const { return path.empty() ? dir.path() : dir / path; }

    host::HostDirectories directories;
    plat::Services services;
    ScratchDir dir;
};

struct PlanCase {
    const char* name;
    std::vector<std::string> tree;
    // Entries are joined by ';', as in "C=@/c;D=@/c/bbs"; an empty string maps no drive.
    const char* drives;   // ZANTEX_DRIVES, "@" standing for the scratch folder
    const char* home;     // WCHOME: "@..." a host folder, else a DOS path
    const char* tool;     // ZANTEX_DOS_TOOL, "@..." ("" to search the home)
    const char* current;  // the current folder, below the scratch folder
    // A home given as a DOS path keeps its letter case and only has its separators tidied:
    // "C:/wc30" gives "C:\wc30". A home given as a host folder on a mapped drive comes out in
    // upper case.
    const char* dosHome;
    const char* dosProgram;
    // Mapped drives come first, then the bridge's own, then the current folder's, then one more if
    // the home or the program is not reachable otherwise. Free letters are handed out downwards
    // from Y: with C and Y mapped, the bridge gets X, the current folder W, and the result is
    // "CYXW".
    std::string letters;  // every mounted drive, in the order of mounting
    const char* own;      // the bridge's own drive and the current folder's
    bool copied;          // the program runs from a copy
};

// The search resumes after the inserted root, so a '@' inside the scratch path itself is not
// expanded again.
std::string expand(std::string text, const std::string& root) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

// One case a row.
// clang-format off
const PlanCase kPlanCases[] = {
    {"DosHomeOnAMappedDrive", {"c/WC30/UTIEXPRT.EXE", "work"}, "C=@/c", "C:\\WC30", "", "work", "C:\\WC30",
     "C:\\WC30\\UTIEXPRT.EXE", "CYX", "YX", false},
    {"LowerCaseDosHome", {"c/wc30/utiexprt.com", "work"}, "C=@/c", "c:\\wc30", "", "work", "c:\\wc30",
     "C:\\WC30\\UTIEXPRT.COM", "CYX", "YX", false},
    // The forms ZANTEX takes for a DOS path: slashes, doubled and trailing separators, the drive alone.
    {"DosHomeWithSlashes", {"c/wc30/UTIEXPRT.EXE", "work"}, "C=@/c", "C:/wc30", "", "work", "C:\\wc30",
     "C:\\WC30\\UTIEXPRT.EXE", "CYX", "YX", false},
    {"DosHomeWithDoubledAndTrailingSeparators", {"c/BBS/WC30/UTIEXPRT.EXE", "work"}, "C=@/c", "C:\\bbs//wc30\\",
     "", "work", "C:\\bbs\\wc30", "C:\\BBS\\WC30\\UTIEXPRT.EXE", "CYX", "YX", false},
    {"DosHomeTheDriveAlone", {"c/UTIEXPRT.COM", "work"}, "C=@/c", "c:", "", "work", "c:\\", "C:\\UTIEXPRT.COM",
     "CYX", "YX", false},
    {"HostHomeOnAMappedDrive", {"c/bbs/wc30/UTIEXPRT.EXE", "work"}, "C=@/c", "@/c/bbs/wc30", "", "work",
     "C:\\BBS\\WC30", "C:\\BBS\\WC30\\UTIEXPRT.EXE", "CYX", "YX", false},
    {"HostHomeOnTheDeepestMappedDrive", {"c/bbs/WC30/UTIEXPRT.EXE", "work"}, "C=@/c;D=@/c/bbs", "@/c/bbs/WC30", "",
     "work", "D:\\WC30", "D:\\WC30\\UTIEXPRT.EXE", "CDYX", "YX", false},
    {"HostHomeOfALongNameGetsADrive", {"c/Wildcat Home/UTIEXPRT.EXE", "work"}, "C=@/c", "@/c/Wildcat Home", "",
     "work", "W:\\", "W:\\UTIEXPRT.EXE", "CYXW", "YX", false},
    {"HostHomeBesideANameOfOtherCaseGetsADrive", {"c/WC30/UTIEXPRT.EXE", "c/wc30", "work"}, "C=@/c", "@/c/WC30",
     "", "work", "W:\\", "W:\\UTIEXPRT.EXE", "CYXW", "YX", false},
    {"HostHomeWithoutDrives", {"wc/UTIEXPRT.COM", "work"}, "", "@/wc", "", "work", "W:\\", "W:\\UTIEXPRT.COM",
     "YXW", "YX", false},
    {"LettersOfTheDrivesAreNotTaken", {"c/WC30/UTIEXPRT.EXE", "y", "work"}, "C=@/c;Y=@/y", "C:\\WC30", "", "work",
     "C:\\WC30", "C:\\WC30\\UTIEXPRT.EXE", "CYXW", "XW", false},
    {"ToolInTheCurrentFolder", {"c/WC30", "work/EXPORTER.EXE"}, "C=@/c", "C:\\WC30", "@/work/EXPORTER.EXE", "work",
     "C:\\WC30", "X:\\EXPORTER.EXE", "CYX", "YX", false},
    {"ToolInAFolderOfItsOwn", {"c/WC30", "dos tools/EXPORTER.COM", "work"}, "C=@/c", "C:\\WC30",
     "@/dos tools/EXPORTER.COM", "work", "C:\\WC30", "W:\\EXPORTER.COM", "CYXW", "YX", false},
    {"ToolOfALongNameIsCopied", {"c/WC30", "tools/utiexprt-3.5.exe", "work"}, "C=@/c", "C:\\WC30",
     "@/tools/utiexprt-3.5.exe", "work", "C:\\WC30", "Y:\\UTIEXPRT.COM", "CYX", "YX", true},
    {"ToolWithoutAProgramExtensionIsCopiedByItsKind", {"c/WC30", "tools/EXPORT.BIN", "work"}, "C=@/c", "C:\\WC30",
     "@/tools/EXPORT.BIN", "work", "C:\\WC30", "Y:\\UTIEXPRT.COM", "CYX", "YX", true},
};
// clang-format on

void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

class DrivePlanCases : public DrivePlanning, public ::testing::WithParamInterface<PlanCase> {};

// The three calls form a chain: resolveHome fills hostHome, findDosProgram searches that folder
// when no tool is named, and planDrives needs both results. Each is an ASSERT because the later
// steps mean nothing after a failure.
TEST_P(DrivePlanCases, HomeAndProgramAsDosSeesThem) {
    const PlanCase& c = GetParam();
    make(c.tree);
    bridge::BridgeSettings settings;
    settings.drives = parseDriveMap(expand(c.drives, dir.path()).c_str(), nullptr);
    settings.homeSet = true;
    settings.home = expand(c.home, dir.path());
    settings.tool = expand(c.tool, dir.path());
    std::string hostHome, program;
    bridge::Failure failure;
    ASSERT_TRUE(bridge::resolveHome(settings, &hostHome, &failure)) << failure.message;
    ASSERT_TRUE(bridge::findDosProgram(settings.tool, hostHome, &program, &failure)) << failure.message;
    bridge::DrivePlan plan;
    // No tree in the table lists "scratch", so the plan is made with a folder that make has not
    // created.
    ASSERT_TRUE(bridge::planDrives(settings, hostHome, program, at(c.current), at("scratch"), &plan, &failure))
        << failure.message;
    EXPECT_EQ(plan.dosHome, c.dosHome);
    EXPECT_EQ(plan.dosProgram, c.dosProgram);
    std::string letters;
    for (const bridge::Mount& mount : plan.mounts) letters += mount.letter;
    EXPECT_EQ(letters, c.letters);
    // The order matters: the bridge's own letter first, the current folder's second.
    EXPECT_EQ(std::string({plan.workLetter, plan.currentLetter}), c.own);
    EXPECT_EQ(!plan.programCopy.empty(), c.copied);
}

// The row's name becomes the last part of the test's name, so it must be unique and made of
// letters and digits, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Layouts, DrivePlanCases, ::testing::ValuesIn(kPlanCases),
                         [](const auto& param) { return std::string(param.param.name); });

// "exporter-v3.bin" has an eleven-character base, so DOS cannot show it and the program runs from
// a copy on Y. The copy's extension comes from the content: "MZ" gives UTIEXPRT.EXE, whereas
// EXPORT.BIN in the table, without that signature, becomes UTIEXPRT.COM.
TEST_F(DrivePlanning, ExeIsToldByItsFirstBytes) {
    make({"c/WC30", "tools/exporter-v3.bin", "work"});
    // Replaces what make wrote, which has no "MZ" because the name does not end in ".EXE".
    writeFile(dir / "tools/exporter-v3.bin", "MZ\x90");
    bridge::BridgeSettings settings;
    // The division binds tighter than the plus, so this is "C=" followed by the full path of the
    // folder c.
    settings.drives = parseDriveMap(("C=" + dir / "c").c_str(), nullptr);
    settings.homeSet = true;
    settings.home = "C:\\WC30";
    std::string hostHome;
    bridge::Failure failure;
    ASSERT_TRUE(bridge::resolveHome(settings, &hostHome, &failure));
    bridge::DrivePlan plan;
    ASSERT_TRUE(bridge::planDrives(settings, hostHome, dir / "tools/exporter-v3.bin", at("work"), at("scratch"), &plan,
                                   &failure));
    EXPECT_EQ(plan.dosProgram, "Y:\\UTIEXPRT.EXE");
}

TEST_F(DrivePlanning, HomeThatCannotBeFoundIsRefused) {
    // Two folders differing only in case make the DOS path C:\WC30 ambiguous. This needs a
    // case-sensitive file system; elsewhere both names would be one folder. A host path to one of
    // them is still accepted, as the table shows, and gets a drive of its own.
    make({"c/WC30", "c/wc30"});
    const struct {
        const char* home;
        const char* message;
    } cases[] = {
        {"C:\\WC30\\", "is ambiguous"},
        {"C:\\BBS", "is not a folder"},
        {"C:\\WC30;D:\\X", "holds characters a DOS path cannot"},
        {"C:\\100%", "holds characters a DOS path cannot"},
        {"D:\\WC30", "which ZANTEX_DRIVES does not map"},
        {"@/nowhere", "is not a folder"},
    };
    for (const auto& c : cases) {
        // Settings and failure are made afresh for each row, so a message left by one row cannot
        // satisfy the next.
        bridge::BridgeSettings settings;
        settings.drives = parseDriveMap(("C=" + dir / "c").c_str(), nullptr);
        settings.homeSet = true;
        settings.home = expand(c.home, dir.path());
        std::string hostHome;
        bridge::Failure failure;
        EXPECT_FALSE(bridge::resolveHome(settings, &hostHome, &failure)) << c.home;
        EXPECT_EQ(failure.exitCode, 125) << c.home;
        // Only a fragment is compared, leaving the rest of the wording free to change.
        EXPECT_NE(failure.message.find(c.message), std::string::npos) << failure.message;
    }
}

// The search goes by name, not content: in "one" the lower-case .exe has no "MZ" signature and
// still wins over the .COM. In "three" two names differ only in case, so neither is taken, and in
// "four" a .BAT does not count as a program.
TEST_F(DrivePlanning, ProgramIsSearchedWithoutRegardToCaseAndNeverGuessed) {
    make({"one/utiexprt.exe", "one/UTIEXPRT.COM", "two/Utiexprt.Com", "three/UTIEXPRT.EXE", "three/utiexprt.exe",
          "four/UTIEXPRT.BAT"});
    const struct {
        const char* folder;
        const char* found;  // "" when none is taken
    } cases[] = {
        {"one", "utiexprt.exe"},
        {"two", "Utiexprt.Com"},
        {"three", ""},
        {"four", ""},
    };
    for (const auto& c : cases) {
        std::string program;
        bridge::Failure failure;
        // An empty tool is what makes the function search the folder.
        const bool found = bridge::findDosProgram("", dir / c.folder, &program, &failure);
        EXPECT_EQ(found, *c.found != '\0') << c.folder;
        // The path found must carry the spelling on disk, such as "Utiexprt.Com". A failed search
        // reports 126, distinct from the 125 of a home that cannot be resolved.
        if (found)
            EXPECT_EQ(program, dir / c.folder + "/" + c.found);
        else
            EXPECT_EQ(failure.exitCode, 126) << c.folder;
    }
}

}  // namespace
