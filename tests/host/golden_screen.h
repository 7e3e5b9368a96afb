// The expected screens of the terminal tests, kept as text files beside them in
// tests/host/golden/<name>.txt: one line per row of the 80x25 screen, trailing blanks dropped.
// In a golden file, '¤' stands for any one character, and a row of '¤' alone for any row, for
// what changes from run to run (the status line, whose clock shows from its first tick on);
// code page 437 has no cell for '¤', so the program never shows one.
#pragma once
#include <string>
#include <vector>

namespace testhost {

// "" when rows (as TmuxScenario::lines gives them) are the screen of golden/<name>.txt; else
// each row that differs, expected above captured, and where the captured screen was written
// (golden-actual/<name>.txt in the working folder) to compare or copy over the golden file.
std::string goldenScreenDiff(const std::string& name, const std::vector<std::string>& rows);

}  // namespace testhost
