/*
 * Compares a captured screen with its golden text file, row by row, and builds a readable report
 * of the differences. Rows are split into UTF-8 characters first, so the wildcard covers one
 * screen cell however many bytes it takes. When anything differs, the capture is also saved for
 * comparison.
 */
#include "golden_screen.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testhost {

namespace {

const std::string kAnyCharacter = "\u00A4";

std::vector<std::string> goldenRows(const std::string& name, bool* found) {
    std::ifstream in(std::string(ZANTEX_SOURCE_DIR) + "/tests/host/golden/" + name + ".txt", std::ios::binary);
    *found = static_cast<bool>(in);
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

// The characters of a row, each as its UTF-8 bytes.
std::vector<std::string> charactersOf(const std::string& row) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < row.size();) {
        // Bytes of the form 10xxxxxx continue a character: C2 A4 is one character of two bytes.
        size_t length = 1;
        while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) ++length;
        characters.push_back(row.substr(i, length));
        i += length;
    }
    return characters;
}

bool rowMatches(const std::string& golden, const std::string& captured) {
    // Must come before the length check, since a lone wildcard accepts a row of any length, even
    // an empty one.
    if (golden == kAnyCharacter) return true;
    const std::vector<std::string> want = charactersOf(golden);
    const std::vector<std::string> got = charactersOf(captured);
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != kAnyCharacter && want[i] != got[i]) return false;
    return true;
}

}  // namespace

std::string goldenScreenDiff(const std::string& name, const std::vector<std::string>& rows) {
    bool found = false;
    const std::vector<std::string> golden = goldenRows(name, &found);
    std::ostringstream diff;
    if (!found) diff << "no golden screen tests/host/golden/" << name << ".txt\n";
    // Running to the longer list reports missing and surplus rows too.
    const size_t count = golden.size() > rows.size() ? golden.size() : rows.size();
    for (size_t row = 0; found && row < count; ++row) {
        const std::string want = row < golden.size() ? golden[row] : "(no row)";
        const std::string got = row < rows.size() ? rows[row] : "(no row)";
        if (row < golden.size() && row < rows.size() && rowMatches(want, got)) continue;
        diff << "row " << row << ":\n  golden:   |" << want << "|\n  captured: |" << got << "|\n";
    }
    // A missing golden file skips the loop but still gets here with a message, so the capture is
    // written and can become the new golden file.
    if (diff.str().empty()) return "";
    const std::filesystem::path actual = std::filesystem::path("golden-actual") / (name + ".txt");
    std::filesystem::create_directories(actual.parent_path());
    std::ofstream out(actual, std::ios::binary);
    for (const std::string& row : rows) out << row << "\n";
    diff << "the captured screen: " << std::filesystem::absolute(actual).string() << "\n";
    return diff.str();
}

}  // namespace testhost
