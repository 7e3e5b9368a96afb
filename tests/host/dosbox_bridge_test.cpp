// The DOSBox bridge (build/dosbox/UTIEXPRT) under real DOSBox, running the DOS stand-in of the
// export tool (dosbox/testtool/utiexprt.asm): through ZANTEX /MSGS, and on its own.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace {

using testhost::exists;
using testhost::readFile;
using testhost::RunOptions;
using testhost::RunResult;
using testhost::ScratchDir;
using testhost::writeFile;

namespace fs = std::filesystem;

constexpr int kConference = 3;
constexpr int kTimedOut = 124, kNoEmulator = 125, kNoProgram = 126, kNoDosbox = 127;
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr auto kPollLimit = std::chrono::seconds(30);

bool dosboxInstalled() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/dosbox";
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string bridgeFolder() { return fs::path(ZANTEX_BRIDGE).parent_path().string(); }

std::string sampleExport() {
    static const std::string bytes = [] {
        ScratchDir scratch;
        return testhost::makeSampleExport(scratch / "conf.txt") ? readFile(scratch / "conf.txt") : std::string();
    }();
    return bytes;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The processes whose environment holds marker: what a run left running.
std::vector<int> processesMarked(const std::string& marker) {
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = readFile(entry.path().string() + "/environ");
        if (environment.find(marker) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

template <typename Condition>
bool pollFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPollLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(kPollStep);
    }
    return condition();
}

// The nice value of a process, from /proc/PID/stat (field 19).
int niceOf(int pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 19 && fields >> field; ++index) {}
    return std::stoi(field);
}

// A Wildcat! home as the DOS stand-in reads it: EXPORT\CONF<N>.TXT, and CONF<N>.RC to pick the
// ending ("H" hangs, a number is the exit code); the DOS program beside them unless left out.
struct HomeTree {
    bool lowerCase = false;
    bool withProgram = true;
    std::string ending;  // CONF<N>.RC, "" for none
};

void makeHome(const std::string& folder, const HomeTree& tree, const std::string& exportBytes) {
    const auto name = [&tree](std::string upper) {
        if (tree.lowerCase) std::transform(upper.begin(), upper.end(), upper.begin(), ::tolower);
        return upper;
    };
    const std::string exports = folder + "/" + name("EXPORT");
    fs::create_directories(exports);
    writeFile(exports + "/" + name("CONF" + std::to_string(kConference) + ".TXT"), exportBytes);
    if (!tree.ending.empty())
        writeFile(exports + "/" + name("CONF" + std::to_string(kConference) + ".RC"), tree.ending);
    if (tree.withProgram) fs::copy_file(ZANTEX_DOS_STANDIN, folder + "/" + name("UTIEXPRT.COM"));
}

// A scratch folder with the current folder of the run (work), the bridge's TMPDIR (tmp) and
// room for Wildcat! homes; every run is marked so that what it leaves running can be found.
class BridgeRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work());
        fs::create_directories(tmp());
        marker = "ZANTEX_TEST_MARK=" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid());
    }

    std::string work() const { return dir / "work"; }
    std::string tmp() const { return dir / "tmp"; }

    RunOptions options(const std::vector<std::string>& environment) const {
        RunOptions o;
        o.workDir = work();
        o.environment = environment;
        o.environment.push_back("TMPDIR=" + tmp());
        o.environment.push_back(marker);
        o.pathPrepend = {bridgeFolder()};
        return o;
    }

    RunResult bridge(const std::vector<std::string>& environment,
                     const std::vector<std::string>& arguments = {std::to_string(kConference), "0", "utimsgs.txt"}) {
        return testhost::runProgram(ZANTEX_BRIDGE, arguments, options(environment));
    }

    // The run left no process, no temporary folder and no file of its own behind.
    void expectNothingLeft() {
        EXPECT_TRUE(pollFor([this] { return processesMarked(marker).empty(); }))
            << "a process of the run is still there";
        EXPECT_EQ(namesIn(tmp()), std::vector<std::string>{});
    }

    ScratchDir dir;
    std::string marker;
};

// The same, where DOSBox must really run.
class DosboxRun : public BridgeRun {
protected:
    void SetUp() override {
        if (!dosboxInstalled()) GTEST_SKIP() << "dosbox is not installed; scripts/setup.sh installs it";
        ASSERT_TRUE(exists(ZANTEX_DOS_STANDIN)) << "the DOS stand-in was not built: install nasm (scripts/setup.sh) "
                                                   "and configure the build again";
        BridgeRun::SetUp();
    }

    // What the DOS stand-in prints after its copy.
    std::string doneLine(std::string dosHome) const {
        if (dosHome.ends_with("\\")) dosHome.pop_back();
        return "UTIEXPRT: conference " + std::to_string(kConference) + " from " + dosHome + "\\EXPORT\\CONF" +
               std::to_string(kConference) + ".TXT to UTIMSGS.TXT\n";
    }
};

// ZANTEX /MSGS with the shell stand-in (tools/UTIEXPRT) handing over the same export file: the
// message base and the output every DOSBox run must match.
struct Reference {
    std::string out;
    std::string base;
};

Reference referenceRun(const std::string& exportBytes) {
    ScratchDir scratch;
    fs::create_directories(scratch / "home/export");
    writeFile(scratch / ("home/export/conf" + std::to_string(kConference) + ".txt"), exportBytes);
    RunOptions o;
    o.workDir = scratch.path();
    o.pathPrepend = {testhost::kToolsFolder};
    const RunResult result =
        testhost::runZantex({"/MSGS;" + scratch / "home" + ";" + std::to_string(kConference) + ";base.msg"}, o);
    return {result.out, readFile(scratch / "base.msg")};
}

struct MsgsCase {
    const char* name;
    bool mapDriveC;          // ZANTEX_DRIVES maps C: to the folder c
    const char* homeFolder;  // where the Wildcat! home lies, below the scratch folder
    bool homeAsDosPath;      // WCPATH given as C:\... rather than as the host folder
    bool lowerCase;
    const char* dosHome;          // WCHOME as the DOS program must see it
    const char* typed = nullptr;  // the DOS path as typed, where it is not dosHome
};

// W: is the first letter left after the bridge's own drive (Y:) and the current folder (X:).
constexpr MsgsCase kMsgsCases[] = {
    {"DosPathThroughDrives", true, "c/WC30", true, false, "C:\\WC30"},
    {"HostFolderOnAMappedDrive", true, "c/WC30", false, false, "C:\\WC30"},
    {"HostFolderOfItsOwnDrive", false, "wildcat home", false, false, "W:\\"},
    {"LowerCaseHostTree", true, "c/wc30", true, true, "C:\\WC30"},
    {"DosPathWithSlashes", true, "c/WC30", true, false, "C:\\WC30", "C:/WC30/"},
};

void PrintTo(const MsgsCase& c, std::ostream* out) { *out << c.name; }

class MsgsThroughDosbox : public DosboxRun, public ::testing::WithParamInterface<MsgsCase> {};

TEST_P(MsgsThroughDosbox, BaseEqualsTheOneFromTheShellStandIn) {
    const MsgsCase& c = GetParam();
    const std::string exportBytes = sampleExport();
    ASSERT_FALSE(exportBytes.empty());
    makeHome(dir / c.homeFolder, {c.lowerCase, true, ""}, exportBytes);
    std::vector<std::string> environment;
    if (c.mapDriveC) environment.push_back("ZANTEX_DRIVES=C=" + dir / "c");
    const std::string wcpath = !c.homeAsDosPath ? dir / c.homeFolder : c.typed != nullptr ? c.typed : c.dosHome;

    const RunResult result = testhost::runZantex({"/MSGS;" + wcpath + ";" + std::to_string(kConference) + ";base.msg"},
                                                 options(environment));

    const Reference reference = referenceRun(exportBytes);
    ASSERT_FALSE(reference.base.empty());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, reference.out);
    EXPECT_EQ(readFile(work() + "/base.msg"), reference.base);
    // The DOS program's line, its CR LF turned into LF, on ZANTEX's standard error.
    EXPECT_NE(result.err.find(doneLine(c.dosHome)), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{"base.msg"});
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Homes, MsgsThroughDosbox, ::testing::ValuesIn(kMsgsCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct ExitCase {
    const char* name;
    const char* ending;  // CONF<N>.RC
    bool withExport;
    int exitCode;
};

constexpr ExitCase kExitCases[] = {
    {"Zero", "", true, 0},
    {"Seven", "7", true, 7},
    {"Highest", "255", true, 255},
    {"NoSuchConference", "", false, 1},
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class DosExitCode : public DosboxRun, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DosExitCode, IsTheBridgesExitCodeAndTheFileIsHandedBack) {
    const ExitCase& c = GetParam();
    makeHome(dir / "c/WC30", {false, true, c.ending}, "exported\r\n");
    if (!c.withExport) fs::remove(dir / "c/WC30/EXPORT/CONF3.TXT");
    const RunResult result = bridge({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string said = c.withExport ? doneLine("C:\\WC30") : "UTIEXPRT: no export for conference 3\n";
    EXPECT_EQ(result.out, said);
    // A failing program's last line is its reason: it is said again where the caller keeps it
    // (the stand-in names itself already).
    EXPECT_EQ(result.err, c.exitCode == 0 ? "" : said);
    if (c.withExport) {
        EXPECT_EQ(namesIn(work()), std::vector<std::string>{"utimsgs.txt"});
        EXPECT_EQ(readFile(work() + "/utimsgs.txt"), "exported\r\n");
    } else {
        EXPECT_EQ(namesIn(work()), std::vector<std::string>{});
    }
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Levels, DosExitCode, ::testing::ValuesIn(kExitCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DosboxRun, ZantexLogsTheToolsExitCode) {
    makeHome(dir / "c/WC30", {false, true, "7"}, sampleExport());
    const RunResult result = testhost::runZantex(
        {"/MSGS;C:\\WC30;3;base.msg"}, options({"ZANTEX_DRIVES=C=" + dir / "c", "ZANTEX_LOG=" + dir / "zantex.log"}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(work() + "/base.msg"), referenceRun(sampleExport()).base);
    EXPECT_NE(readFile(dir / "zantex.log").find("\"UTIEXPRT 3 0 utimsgs.txt\", exit status 7"), std::string::npos)
        << readFile(dir / "zantex.log");
    expectNothingLeft();
}

TEST_F(DosboxRun, StaleExportFileIsNeverTakenForTheToolsOwn) {
    makeHome(dir / "c/WC30", {false, true, ""}, "fresh\r\n");
    fs::remove(dir / "c/WC30/EXPORT/CONF3.TXT");
    writeFile(work() + "/UTIMSGS.TXT", "stale\r\n");
    writeFile(work() + "/utimsgs.txt", "stale\r\n");
    const RunResult result = bridge({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{});
}

TEST_F(DosboxRun, MissingToolIsNamedAndZantexReportsNoExport) {
    makeHome(dir / "c/WC30", {false, false, ""}, sampleExport());
    const RunResult result = testhost::runZantex(
        {"/MSGS;C:\\WC30;3;base.msg"}, options({"ZANTEX_DRIVES=C=" + dir / "c", "ZANTEX_LOG=" + dir / "zantex.log"}));
    EXPECT_NE(result.out.find("Unable to initialize file...\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("UTIEXPRT: no UTIEXPRT.EXE or UTIEXPRT.COM in " + dir / "c/WC30"), std::string::npos)
        << result.err;
    const std::string reason = "no UTIEXPRT.EXE or UTIEXPRT.COM in " + dir / "c/WC30";
    EXPECT_NE(result.err.find("zantex: UTIEXPRT exited with status " + std::to_string(kNoProgram) + ": " + reason),
              std::string::npos)
        << result.err;
    EXPECT_NE(readFile(dir / "zantex.log")
                  .find("exit status " + std::to_string(kNoProgram) + ", its last line \"UTIEXPRT: " + reason),
              std::string::npos)
        << readFile(dir / "zantex.log");
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{"base.msg"});
    expectNothingLeft();
}

struct ToolCase {
    const char* name;
    const char* toolPath;  // ZANTEX_DOS_TOOL below the scratch folder ("" for none)
    int exitCode;
    const char* message;  // on standard error
};

constexpr ToolCase kToolCases[] = {
    // An 8.3 name in a folder DOS cannot name: the folder gets a drive of its own.
    {"InAFolderOfLongName", "dos tools/EXPORTER.COM", 0, ""},
    // A name DOS cannot show: the program runs from a copy.
    {"OfALongName", "tools/utiexprt stand-in.com", 0, ""},
    {"Missing", "tools/NOTHERE.EXE", kNoProgram, "UTIEXPRT: no DOS program at "},
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

class DosTool : public DosboxRun, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(DosTool, ComesFromZantexDosTool) {
    const ToolCase& c = GetParam();
    makeHome(dir / "c/WC30", {false, false, ""}, "exported\r\n");
    fs::create_directories(fs::path(dir / c.toolPath).parent_path());
    if (c.exitCode == 0) fs::copy_file(ZANTEX_DOS_STANDIN, dir / c.toolPath);
    const RunResult result =
        bridge({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30", "ZANTEX_DOS_TOOL=" + dir / c.toolPath});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(result.out, doneLine("C:\\WC30"));
        EXPECT_EQ(readFile(work() + "/utimsgs.txt"), "exported\r\n");
    }
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Programs, DosTool, ::testing::ValuesIn(kToolCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DosboxRun, HungToolIsEndedByTheTimeout) {
    makeHome(dir / "c/WC30", {false, true, "H"}, sampleExport());
    const RunResult result = testhost::runZantex(
        {"/MSGS;C:\\WC30;3;base.msg"},
        options({"ZANTEX_DRIVES=C=" + dir / "c", "ZANTEX_DOS_TIMEOUT=2", "ZANTEX_LOG=" + dir / "zantex.log"}));
    EXPECT_EQ(result.exitCode, 0);
    // The half-done export is not handed over.
    EXPECT_NE(result.out.find("Unable to initialize file...\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("UTIEXPRT: the DOS program did not end within 2 seconds"), std::string::npos)
        << result.err;
    EXPECT_NE(readFile(dir / "zantex.log").find("exit status " + std::to_string(kTimedOut)), std::string::npos);
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{"base.msg"});
    expectNothingLeft();
}

// The DOS stand-in has copied its file and hangs: the run is in the middle of the export.
// A negative signal number sends the signal to the child's process group.
std::function<void(pid_t)> signalOnceExporting(const std::string& folder, int signalNumber, bool* exporting) {
    return [folder, signalNumber, exporting](pid_t child) {
        *exporting = pollFor([&folder] { return exists(folder + "/UTIMSGS.TXT"); });
        if (signalNumber < 0)
            kill(-child, -signalNumber);
        else
            kill(child, signalNumber);
    };
}

struct SignalCase {
    const char* name;
    int signalNumber;
    bool toTheGroup;  // to the bridge's whole process group (DOSBox included), as ZANTEX ends its tool
};

constexpr SignalCase kSignalCases[] = {
    {"SigtermToTheBridge", SIGTERM, false},
    {"SighupToTheBridge", SIGHUP, false},
    {"SigtermToItsProcessGroup", SIGTERM, true},
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class BridgeSignal : public DosboxRun, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(BridgeSignal, EndsDosboxRemovesTheHalfDoneFileAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    makeHome(dir / "c/WC30", {false, true, "H"}, "exported\r\n");
    bool exporting = false;
    RunOptions o = options({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
    o.ownProcessGroup = c.toTheGroup;
    o.whileRunning = signalOnceExporting(work(), c.toTheGroup ? -c.signalNumber : c.signalNumber, &exporting);
    const RunResult result = testhost::runProgram(ZANTEX_BRIDGE, {"3", "0", "utimsgs.txt"}, o);
    EXPECT_TRUE(exporting);
    EXPECT_EQ(result.exitCode, 128 + c.signalNumber) << result.err;
    expectNothingLeft();
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, BridgeSignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& param) { return std::string(param.param.name); });

// SIGTERM to ZANTEX while the bridge runs: ZANTEX runs the tool through /bin/sh, which stays
// between them, so the bridge learns of ZANTEX's end only when ZANTEX ends the tool's process
// group on SIGTERM.
TEST_F(DosboxRun, SigtermToZantexWhileTheBridgeRunsEndsEverything) {
    makeHome(dir / "c/WC30", {false, true, "H"}, sampleExport());
    bool exporting = false;
    RunOptions o = options({"ZANTEX_DRIVES=C=" + dir / "c"});
    o.whileRunning = signalOnceExporting(work(), SIGTERM, &exporting);
    const RunResult result = testhost::runZantex({"/MSGS;C:\\WC30;3;base.msg"}, o);
    EXPECT_TRUE(exporting);
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    expectNothingLeft();
    EXPECT_EQ(namesIn(work()), std::vector<std::string>{});
}

TEST_F(DosboxRun, CallersPriorityStands) {
    makeHome(dir / "c/WC30", {false, true, "H"}, "exported\r\n");
    bool exporting = false;
    std::vector<int> nices;
    RunOptions o = options({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
    o.niceIncrement = 5;
    const std::string mark = marker;
    const std::string folder = work();
    o.whileRunning = [&](pid_t child) {
        exporting = pollFor([&folder] { return exists(folder + "/UTIMSGS.TXT"); });
        for (const int pid : processesMarked(mark)) nices.push_back(niceOf(pid));
        kill(child, SIGTERM);
    };
    const int ownNice = niceOf(getpid());
    testhost::runProgram(ZANTEX_BRIDGE, {"3", "0", "utimsgs.txt"}, o);
    EXPECT_TRUE(exporting);
    // The bridge and DOSBox, both at the caller's priority (DOSBox would set its own).
    EXPECT_EQ(nices, std::vector<int>(2, ownNice + 5));
    expectNothingLeft();
}

// Full-screen mode: the emulator never draws on the terminal, and ZANTEX's screen comes back.
TEST_F(DosboxRun, FullScreenRunThroughTheBridge) {
    makeHome(dir / "c/WC30", {false, true, ""}, sampleExport());
    testhost::TmuxOptions tmux;
    tmux.workDir = work();
    tmux.environment = {"ZANTEX_DRIVES=C=" + dir / "c", "TMPDIR=" + tmp(), marker};
    testhost::TmuxScenario t("PATH=" + testhost::shellQuote(bridgeFolder()) + ":$PATH " +
                                 testhost::shellQuote(ZANTEX_BINARY) +
                                 " '/MSGS;C:\\WC30;3;base.msg'; echo \"exit $?\"; read line",
                             tmux);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText("exit 0", 30000));
    const std::vector<std::string> lines = t.lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0] + "\n", testhost::kBannerFirstLine);
    EXPECT_EQ(lines[3], "Processing . . . 13");
    EXPECT_EQ(lines[4], "Finished!");
    EXPECT_EQ(t.screenText().find("UTIEXPRT"), std::string::npos) << t.screenText();
    EXPECT_EQ(readFile(work() + "/base.msg"), referenceRun(sampleExport()).base);
    t.sendKeys({"Enter"});
    expectNothingLeft();
}

// Full-screen mode when the bridge fails: the restored screen covers what it printed, so its
// reason comes with the exit status once the terminal is given back.
TEST_F(BridgeRun, FullScreenFailureKeepsTheBridgesReason) {
    struct Case {
        const char* what;
        bool withProgram;
        bool withExport;   // false: the DOS program fails for want of its conference
        std::string path;  // PATH of the run
        std::string told;  // behind the banner's "zantex: "
    };
    const Case cases[] = {
        {"no DOS program", false, true, bridgeFolder() + ":/usr/bin:/bin",
         "UTIEXPRT exited with status 126: no UTIEXPRT.EXE or UTIEXPRT.COM in " + dir / "c/WC30" +
             " (the Wildcat! home); set ZANTEX_DOS_TOOL to the DOS program"},
        {"dosbox missing from PATH", true, true, bridgeFolder(),
         "UTIEXPRT exited with status 127: dosbox is not installed (Debian package dosbox)"},
        {"the DOS program's own reason", true, false, bridgeFolder() + ":/usr/bin:/bin",
         "UTIEXPRT exited with status 1: no export for conference 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.withExport && !dosboxInstalled()) continue;  // the DOS program runs only under DOSBox
        fs::remove_all(dir / "c");
        fs::remove(work() + "/base.msg");
        makeHome(dir / "c/WC30", {false, c.withProgram, ""}, sampleExport());
        if (!c.withExport) fs::remove(dir / ("c/WC30/EXPORT/CONF" + std::to_string(kConference) + ".TXT"));
        testhost::TmuxOptions tmux;
        tmux.workDir = work();
        tmux.columns = 220;  // the reason on one row
        tmux.environment = {"ZANTEX_DRIVES=C=" + dir / "c", "TMPDIR=" + tmp(), marker};
        testhost::TmuxScenario t("PATH=" + testhost::shellQuote(c.path) + " " + testhost::shellQuote(ZANTEX_BINARY) +
                                     " '/MSGS;C:\\WC30;3;base.msg'; echo \"exit $?\"; read line",
                                 tmux);
        ASSERT_TRUE(t.started());
        // No export file: the error window waits for a key.
        ASSERT_TRUE(t.waitForText("press any key", 30000)) << t.screenText();
        t.sendKeys({"Enter"});
        ASSERT_TRUE(t.waitForText("exit 0")) << t.screenText();
        const std::vector<std::string> lines = t.lines();
        const auto shown = std::find(lines.begin(), lines.end(), "Unable to initialize file...");
        ASSERT_NE(shown, lines.end()) << t.screenText();
        const std::vector<std::string> below(shown + 1, std::find(shown, lines.end(), "exit 0"));
        std::vector<std::string> told;
        for (const std::string& line : below)
            if (!line.empty()) told.push_back(line);
        EXPECT_EQ(told, (std::vector<std::string>{"zantex: " + c.told,
                                                  "zantex: cannot open utimsgs.txt: No such file or directory"}))
            << t.screenText();
        t.sendKeys({"Enter"});
        expectNothingLeft();
    }
}

// The caller's HOME (with a DOSBox configuration of its own) and display settings are not DOSBox's.
TEST_F(DosboxRun, CallersHomeAndDisplayStayOutOfIt) {
    makeHome(dir / "c/WC30", {false, true, ""}, "exported\r\n");
    fs::create_directories(dir / "home/.dosbox");
    fs::create_directories(dir / "q");
    const std::string own = "[autoexec]\nmount q " + dir / "q" + "\necho touched>q:\\TOUCHED.TXT\n";
    for (const char* name : {"dosbox-0.74-3.conf", "dosbox-0.74.conf"}) writeFile(dir / "home/.dosbox/" + name, own);
    const RunResult result = bridge({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30", "HOME=" + dir / "home",
                                     "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=alsa", "DISPLAY=:99", "TERM=xterm"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(work() + "/utimsgs.txt"), "exported\r\n");
    EXPECT_EQ(namesIn(dir / "home"), std::vector<std::string>{".dosbox"});
    EXPECT_EQ(namesIn(dir / "home/.dosbox"), (std::vector<std::string>{"dosbox-0.74-3.conf", "dosbox-0.74.conf"}));
    EXPECT_EQ(namesIn(dir / "q"), std::vector<std::string>{});
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "DOSBox drew on the terminal";
    expectNothingLeft();
}

TEST_F(DosboxRun, ConcurrentRunsKeepApart) {
    makeHome(dir / "c/WC30", {false, true, ""}, "conference three\r\n");
    writeFile(dir / "c/WC30/EXPORT/CONF4.TXT", "conference four\r\n");
    fs::create_directories(dir / "work4");
    RunResult three, four;
    std::thread other([&] {
        RunOptions o = options({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
        o.workDir = dir / "work4";
        four = testhost::runProgram(ZANTEX_BRIDGE, {"4", "0", "utimsgs.txt"}, o);
    });
    three = bridge({"ZANTEX_DRIVES=C=" + dir / "c", "WCHOME=C:\\WC30"});
    other.join();
    EXPECT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(four.exitCode, 0) << four.err;
    EXPECT_EQ(readFile(work() + "/utimsgs.txt"), "conference three\r\n");
    EXPECT_EQ(readFile(dir / "work4/utimsgs.txt"), "conference four\r\n");
    expectNothingLeft();
}

// Failures found before or around DOSBox, with a stand-in dosbox where one must fail.
struct SetupCase {
    const char* name;
    const char* fakeDosbox;  // a shell script put first on PATH as dosbox; "" for the real one,
                             // "none" for no dosbox at all
    const char* drives;      // ZANTEX_DRIVES, "@" standing for the scratch folder
    const char* home;        // WCHOME
    const char* file;        // FILE argument
    int exitCode;
    const char* message;
    bool staleStays = false;  // an old UTIMSGS.TXT is left alone: the bridge was not asked for it
};

constexpr SetupCase kSetupCases[] = {
    {"NoDosboxInstalled", "none", "C=@/c", "C:\\WC30", "utimsgs.txt", kNoDosbox,
     "UTIEXPRT: dosbox is not installed (Debian package dosbox)"},
    {"DosboxFailsToStart", "echo 'Exit to error: boom'; exit 1", "C=@/c", "C:\\WC30", "utimsgs.txt", kNoEmulator,
     "Exit to error: boom"},
    {"ConfigurationNotLoaded", "echo 'CONFIG:Loading primary settings from config file /root/.dosbox/x.conf'", "C=@/c",
     "C:\\WC30", "utimsgs.txt", kNoEmulator, "UTIEXPRT: dosbox did not load its configuration"},
    {"MappedFolderMissing", "", "C=@/c;D=@/missing", "C:\\WC30", "utimsgs.txt", kNoEmulator,
     "UTIEXPRT: drive D: of ZANTEX_DRIVES is not a folder: "},
    {"HomeOnAnUnmappedDrive", "", "C=@/c", "E:\\WC30", "utimsgs.txt", kNoEmulator,
     "UTIEXPRT: WCHOME (E:\\WC30) is on drive E:, which ZANTEX_DRIVES does not map"},
    {"FileWithoutADosName", "", "C=@/c", "C:\\WC30", "export-file.txt", 2, "usage: UTIEXPRT N M FILE", true},
};

void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.name; }

class BridgeSetup : public BridgeRun, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(BridgeSetup, FailsWithItsStatusAndOneLine) {
    const SetupCase& c = GetParam();
    makeHome(dir / "c/WC30", {false, true, ""}, "exported\r\n");
    std::string drives = c.drives;
    for (size_t at = drives.find('@'); at != std::string::npos; at = drives.find('@'))
        drives.replace(at, 1, dir.path());
    std::vector<std::string> environment = {"ZANTEX_DRIVES=" + drives, std::string("WCHOME=") + c.home};
    const std::string fakes = dir / "fakes";
    fs::create_directories(fakes);
    if (std::string(c.fakeDosbox) == "none") {
        environment.push_back("PATH=" + fakes);
    } else if (*c.fakeDosbox != '\0') {
        writeFile(fakes + "/dosbox", std::string("#!/bin/sh\n") + c.fakeDosbox + "\n");
        fs::permissions(fakes + "/dosbox", fs::perms::owner_all);
        environment.push_back("PATH=" + fakes + ":/usr/bin:/bin");
    } else if (!dosboxInstalled()) {
        GTEST_SKIP() << "dosbox is not installed; scripts/setup.sh installs it";
    }
    RunOptions o = options(environment);
    o.pathPrepend.clear();
    // Whatever fails, a stale export never passes for this run's.
    writeFile(work() + "/UTIMSGS.TXT", "stale\r\n");
    const RunResult result = testhost::runProgram(ZANTEX_BRIDGE, {std::to_string(kConference), "0", c.file}, o);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The reason is the last line (DOSBox's own messages before it): the one ZANTEX keeps.
    if (c.exitCode != 2) {
        const size_t lastLine = result.err.rfind('\n', result.err.size() - 2) + 1;
        EXPECT_EQ(result.err.compare(lastLine, 10, "UTIEXPRT: "), 0) << result.err;
    }
    EXPECT_EQ(namesIn(work()), c.staleStays ? std::vector<std::string>{"UTIMSGS.TXT"} : std::vector<std::string>{});
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Failures, BridgeSetup, ::testing::ValuesIn(kSetupCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
