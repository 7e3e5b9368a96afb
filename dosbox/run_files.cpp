#include "dosbox/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dosbox/dos_names.h"

namespace bridge {

namespace {

constexpr const char* kBatchName = "RUN.BAT";
constexpr const char* kDosLineEnd = "\r\n";
constexpr int kHighestErrorLevel = 255;

// Headless, silent, no devices the export does not need, and DOSBox's own priority changes
// made to fail (see the child set-up in emulator.cpp), so the caller's priority holds.
constexpr const char* kConfiguration =
    "[sdl]\n"
    "fullscreen=false\n"
    "output=surface\n"
    "priority=highest,highest\n"
    "[dosbox]\n"
    "memsize=4\n"
    "[render]\n"
    "frameskip=10\n"
    "[mixer]\n"
    "nosound=true\n"
    "[sblaster]\n"
    "sbtype=none\n"
    "[gus]\n"
    "gus=false\n"
    "[speaker]\n"
    "pcspeaker=false\n"
    "tandy=off\n"
    "disney=false\n"
    "[midi]\n"
    "mpu401=none\n"
    "mididevice=none\n"
    "[joystick]\n"
    "joysticktype=none\n"
    "[serial]\n"
    "serial1=disabled\n"
    "serial2=disabled\n"
    "serial3=disabled\n"
    "serial4=disabled\n"
    "[dos]\n"
    "keyboardlayout=none\n"
    "[ipx]\n"
    "ipx=false\n"
    "[cpu]\n"
    "core=auto\n";  // the cycles line follows

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string driveFile(char letter, const char* name) { return std::string(1, letter) + ":\\" + name; }

// The batch file: run the program with its output caught, then write its ERRORLEVEL. DOSBox
// itself always exits with 0, and "if errorlevel N echo N>F" would create F whatever the level,
// so each level jumps to a line of its own.
std::string batchText(const DrivePlan& plan, const DosCommand& command) {
    const std::string status = driveFile(plan.workLetter, "RC.TXT");
    std::string lines;
    const auto line = [&lines](const std::string& text) { lines += text + kDosLineEnd; };
    line("@echo off");
    line("set WCHOME=" + plan.dosHome);
    line(std::string(1, plan.currentLetter) + ":");
    line("if not exist " + plan.dosProgram + " goto missing");
    line(plan.dosProgram + " " + command.conference + " " + command.second + " " + command.file + " > " +
         driveFile(plan.workLetter, "OUT.TXT"));
    for (int level = kHighestErrorLevel; level >= 1; --level)
        line("if errorlevel " + std::to_string(level) + " goto e" + std::to_string(level));
    line("echo 0>" + status);
    line("goto end");
    line(":missing");
    line(std::string("echo ") + kMissingMark + ">" + status);
    line("goto end");
    for (int level = kHighestErrorLevel; level >= 1; --level) {
        line(":e" + std::to_string(level));
        line("echo " + std::to_string(level) + ">" + status);
        line("goto end");
    }
    line(":end");
    return lines;
}

// The [autoexec] part stays small (DOSBox fails on a large one): the mounts and the batch call.
std::string autoexecText(const RunFolder& folder, const DrivePlan& plan) {
    std::string text = "[autoexec]\n";
    for (const Mount& mount : plan.mounts)
        text += std::string("mount ") + mount.letter + " " + folder.links() + "/" + mount.letter + "\n";
    text += "call " + driveFile(plan.workLetter, kBatchName) + "\n";
    text += "exit\n";
    return text;
}

}  // namespace

bool writeRunFiles(const RunFolder& folder, const DrivePlan& plan, const DosCommand& command, const std::string& cycles,
                   Failure* failure) {
    *failure = {kExitNoEmulator, "cannot prepare the emulator's files in " + folder.root};
    for (const std::string& made : {folder.home(), folder.links(), folder.dos()})
        if (::mkdir(made.c_str(), 0700) != 0) return false;
    // Each drive is reached through a link of a plain name, so no folder name needs quoting in
    // DOSBox's mount line.
    for (const Mount& mount : plan.mounts) {
        const std::string target = realPath(mount.folder);
        const std::string link = folder.links() + "/" + mount.letter;
        if (target.empty() || ::symlink(target.c_str(), link.c_str()) != 0) return false;
    }
    if (!plan.programCopy.empty()) {
        const std::string copy = folder.dos() + "/" + plan.dosProgram.substr(plan.dosProgram.rfind('\\') + 1);
        std::error_code error;
        if (!std::filesystem::copy_file(plan.programCopy, copy, error)) return false;
    }
    return writeText(folder.dos() + "/" + kBatchName, batchText(plan, command)) &&
           writeText(folder.config(), kConfiguration + ("cycles=" + cycles + "\n") + autoexecText(folder, plan));
}

}  // namespace bridge
