/*
 * Writes source files and assembles the run options that tests start the program with. A
 * description goes to disk first, then a fixture tool run through the shell turns it into a binary
 * file, mostly in the test's scratch directory. The options of a run there pass through one
 * function that sets the working folder and the tool path. The rest watches from outside: by
 * polling for a file, by a process's entry in /proc, or by the terminal's modes.
 */
#include "host_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tmux_harness.h"

namespace testhost {

void HostFixture::tool(const std::string& name, const std::string& arguments) {
    // The assertion returns from this function alone: the test is marked failed but its caller
    // goes on with the next statement.
    ASSERT_TRUE(runTool(name, arguments)) << name << " " << arguments;
}

void HostFixture::makeUsers(const std::string& name, const std::string& table, const std::string& toolOptions) {
    writeFile(path(name + ".txt"), table);
    // Paths are quoted but toolOptions is not, so the shell splits it into separate options.
    tool("mkusers", toolOptions + " " + shellQuote(path(name + ".txt")) + " " + shellQuote(path(name)));
}

void HostFixture::makeExport(const std::string& name, const std::string& description) {
    writeFile(path(name + ".desc"), description);
    tool("mkexport", shellQuote(path(name + ".desc")) + " " + shellQuote(path(name)));
}

void HostFixture::makeConference(const std::string& home, int number, const std::string& description) {
    std::filesystem::create_directories(path(home + "/export"));
    writeFile(path(home + ".desc"), description);
    const std::string exportPath = path(home + "/export/conf" + std::to_string(number) + ".txt");
    tool("mkexport", shellQuote(path(home + ".desc")) + " " + shellQuote(exportPath));
}

RunOptions HostFixture::inScratch(RunOptions options) const {
    options.workDir = scratch.path();
    if (options.pathPrepend.empty()) options.pathPrepend = {kToolsFolder};
    return options;
}

RunOptions HostFixture::linkedRun(const std::string& input, std::vector<std::string> environment) const {
    RunOptions options;
    options.input = input;
    options.environment = std::move(environment);
    options.environment.push_back(kLinkExport);
    return inScratch(options);
}

bool runTool(const std::string& name, const std::string& arguments) {
    const std::string command = shellQuote(std::string(ZANTEX_TOOLS_DIR) + "/" + name) + " " + arguments;
    // Zero means that the shell found the tool and that it exited with 0.
    return std::system(command.c_str()) == 0;
}

bool makeSampleUsers(const std::string& target) {
    const std::string sample = std::string(ZANTEX_SOURCE_DIR) + "/sample/users.txt";
    return runTool("mkusers", shellQuote(sample) + " " + shellQuote(target));
}

bool makeSampleExport(const std::string& target) {
    const std::string sample = std::string(ZANTEX_SOURCE_DIR) + "/sample/conference.desc";
    return runTool("mkexport", shellQuote(sample) + " " + shellQuote(target));
}

// The preload library in a sanitizer build comes before the sanitizer's runtime; that is fine.
std::vector<std::string> faultEnvironment(const std::string& file, const std::vector<std::string>& settings) {
    std::vector<std::string> environment = {std::string("LD_PRELOAD=") + ZANTEX_FAULT_LIBRARY,
                                            "ASAN_OPTIONS=verify_asan_link_order=0", "ZANTEX_FAULT_FILE=" + file};
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

bool waitForFile(const std::string& path, int seconds) {
    // Looks every 10 ms, 100 times for each second; with seconds at 0 it returns false without
    // looking.
    for (int i = 0; i < seconds * 100; ++i) {
        if (exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The command name stands in parentheses and may itself hold a ')', so the search runs from
    // the end: in "7 (a) b) Z 1" the state is the Z two characters on.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

void writeScript(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string checkingTerminalModes(const std::string& program) {
    // $? is saved before the second stty, which would overwrite it with its own status.
    return "stty -g > before; sh -c " + shellQuote(program) +
           "; code=$?; stty -g > after; "
           "if cmp -s before after; then echo \"after $code modes kept\"; "
           "else echo \"after $code modes changed\"; fi; read line";
}

}  // namespace testhost
