/*
 * Prepares an export file that this process keeps open with sharing denied, and starts the
 * conversion that runs into it.
 */
#include "held_export.h"

#include <cstdint>
#include <filesystem>

#include "host_fixture.h"
#include "program_texts.h"
#include "run_program.h"
#include "tmux_harness.h"

namespace testhost {

namespace {

// Read and write, others denied, not inherited: the program started from here must not get a copy.
constexpr uint8_t kHolderMode = 0x92;

TmuxOptions terminalOptions(const ScratchDir& dir, int columns, int rows) {
    TmuxOptions options;
    options.workDir = dir.path();
    options.columns = columns;
    options.rows = rows;
    options.environment = {kLinkExport};
    return options;
}

}  // namespace

HeldExport::HeldExport(const std::string& home) : exportPath_(home + "/export/conf1.txt") {
    std::filesystem::create_directories(home + "/export");
    writeFile(exportPath_, kExportRecord);
    handle_ = holder_.open(exportPath_.c_str(), kHolderMode);
}

void HeldExport::release() {
    if (handle_ >= 0) holder_.close(handle_);
    // Makes a second call harmless, as when the destructor follows an explicit release.
    handle_ = -1;
}

std::string msgsCommand(const std::string& home, const std::string& target) {
    // "$PATH" stays outside shellQuote so that the shell expands it.
    return "PATH=" + shellQuote(kToolsFolder) + ":\"$PATH\" " + shellQuote(ZANTEX_BINARY) + " " +
           shellQuote("/MSGS;" + home + ";1;" + target);
}

// Members are built in declared order, dir, held, terminal: the file is already held when the
// program starts, and the terminal goes first at the end.
HeldExportTerminal::HeldExportTerminal(int columns, int rows, const std::string& tail)
    : held(dir / "wc"),
      terminal(msgsCommand(dir / "wc", dir / "OUT.MSG") + tail, terminalOptions(dir, columns, rows)) {}

}  // namespace testhost
