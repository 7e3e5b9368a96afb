// What the host tests of the real program share: a scratch directory with the fixture tools that
// write Wildcat! files into it, the options of a run there, and the shells and preload settings
// that several tests start the program through.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace testhost {

// The folder of the export tool stand-in (tools/UTIEXPRT).
inline const std::string kToolsFolder = std::string(ZANTEX_SOURCE_DIR) + "/tools";
// The stand-in links its fixture into place instead of copying it, so that a size limit meets
// only the program's own writes and a holder of the fixture holds the export file itself.
inline const std::string kLinkExport = "ZANTEX_EXPORT_LINK=1";

class HostFixture : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch / name; }

    // Runs one of the fixture tools (tools/mk*); the test fails when the tool does.
    void tool(const std::string& name, const std::string& arguments);
    // A Wildcat! user file from a table (tools/mkusers, its options as given); the table is kept
    // beside it as name.txt.
    void makeUsers(const std::string& name, const std::string& table, const std::string& toolOptions = "");
    // An export file from a description (tools/mkexport), kept beside it as name.desc.
    void makeExport(const std::string& name, const std::string& description);
    // A Wildcat! home with one conference the export tool stand-in can export, from a
    // description kept as home.desc.
    void makeConference(const std::string& home, int number, const std::string& description);

    // A run in the scratch directory, the export tool stand-in first on the path unless the
    // options name other folders.
    RunOptions inScratch(RunOptions options = {}) const;
    // The same with the given input and environment, the stand-in linking its fixture.
    RunOptions linkedRun(const std::string& input, std::vector<std::string> environment = {}) const;

    ScratchDir scratch;
};

// Runs one of the fixture tools (tools/mk*) with arguments as the shell reads them; true when it
// succeeds.
bool runTool(const std::string& name, const std::string& arguments);
// The bundled sample user table (sample/users.txt) as a Wildcat! user file at target.
bool makeSampleUsers(const std::string& target);
// The bundled sample conference (sample/conference.desc) as an export file at target.
bool makeSampleExport(const std::string& target);

// The environment that makes the fault library act on one named file, with its settings.
std::vector<std::string> faultEnvironment(const std::string& file, const std::vector<std::string>& settings);

// Polls for something at path; false after the safety net's time (not a timing).
bool waitForFile(const std::string& path, int seconds = 60);
// A process that has ended: gone, or a zombie that nobody has reaped yet.
bool ended(pid_t pid);

// A shell script at path, executable, with body after its #! line.
void writeScript(const std::string& path, const std::string& body);

// A shell command line that runs program through sh -c between two copies of the terminal's
// modes, then says "after <status> modes kept" (or "changed") and waits for a line.
std::string checkingTerminalModes(const std::string& program);

}  // namespace testhost
