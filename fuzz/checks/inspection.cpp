// zantex-inspect over a file of any bytes, in its three modes, and over what the conversions
// write.
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fuzz/checks/checks.h"
#include "fuzz/checks/json_check.h"
#include "fuzz/checks/scenario.h"
#include "inspect/inspect_main.h"
#include "platform/fake/fake_stream.h"

namespace fuzzcheck {

namespace {

constexpr const char* kFile = "FILE";
// Both limits are measured with utf8Length, so they count characters and not bytes.
constexpr size_t kListingColumns = 79;
constexpr size_t kFindingColumns = 100;

// A final line counts with or without its line end, and a closing line end adds no empty line:
// "a\nb\n" gives two lines, an empty text none. The checks below rely on this to take the last
// element as the last printed line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The cast makes bytes from 0x80 up, the parts of multi-byte UTF-8 characters, pass as large
// values instead of negative ones. Tabs and carriage returns are refused; the line feed is the one
// control character let through.
bool onlyPrintable(const std::string& text) {
    for (const char c : text)
        if (static_cast<uint8_t>(c) < 0x20 && c != '\n') return false;
    return true;
}

// One finding line as the check prints it: "error: WHERE, byte N: TEXT" (or "note: ").
bool isFindingLine(const std::string& line) {
    if (!startsWith(line, "error: ") && !startsWith(line, "note: ")) return false;
    // The search for ": " starts at ", byte ", because the colon after the grade would otherwise
    // satisfy it in every line.
    const size_t byte = line.find(", byte ");
    return byte != std::string::npos && line.find(": ", byte) != std::string::npos;
}

// The findings a line of the check stands for: 1, or N of "GRADE: and N more of the same as
// WHERE, byte N" (N with thousands commas); 0 when it is neither.
unsigned long findingsOfLine(const std::string& line) {
    const size_t grade = line.find(": and ");
    // The grade before ": and " is at most 5 characters ("error" is 5, "note" 4), so the same
    // words later in a finding's own text do not turn it into a folded line.
    if (grade != std::string::npos && grade <= 5 && line.find(" more of the same as ") != std::string::npos) {
        unsigned long n = 0;
        // The 6 skips ": and ". In "note: and 1,204 more of the same as ..." the digits are taken
        // one by one and the comma passed over, giving 1204; the space after the number ends the
        // loop.
        for (size_t i = grade + 6;
             i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ','); ++i)
            if (line[i] != ',') n = n * 10 + static_cast<unsigned long>(line[i] - '0');
        return n;
    }
    return isFindingLine(line) ? 1 : 0;
}

}  // namespace

InspectRun inspect(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"zantex-inspect"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must be complete before this loop:
    // adding to it later could move the strings and leave argv dangling.
    for (std::string& w : words) argv.push_back(w.data());
    // As for a real main, argv ends in a null pointer that the argument count does not include.
    argv.push_back(nullptr);
    fake::FakeStream out;
    fake::FakeStream err;
    InspectRun run;
    run.exitCode = inspectMain(static_cast<int>(words.size()), argv.data(), out, err);
    run.out = out.text;
    run.err = err.text;
    return run;
}

std::string checkFindsNoError(const char* kind, const char* path) {
    const InspectRun run = inspect({"--check", kind, path});
    if (run.exitCode == 0) return "";
    return std::string("zantex-inspect --check ") + kind + " finds an error in what the conversion wrote:\n" + run.out +
           run.err;
}

std::string verifyAccepts(const char* kind, const char* source, const char* target) {
    const InspectRun run = inspect({"--verify", kind, source, target});
    if (run.exitCode == 0) return "";
    return std::string("zantex-inspect --verify ") + kind + " does not accept what the conversion wrote:\n" + run.out +
           run.err;
}

// The first three runs read the same file and are judged by common rules, then each by the form of
// its own output. Last, the check's lines are added up and compared with its summary, its exit
// status and a separate --summary run.
std::string checkInspection(const char* kind, const uint8_t* data, size_t size) {
    Scenario scenario;
    const std::vector<uint8_t> bytes(data, data + size);
    scenario.files.addFile(kFile, bytes);
    Verdict v;
    const InspectRun listing = inspect({kind, kFile});
    const InspectRun json = inspect({"--json", kind, kFile});
    const InspectRun check = inspect({"--check", kind, kFile});
    // Compared only after the three runs, so a change made by any of them shows here.
    v.require(scenario.files.bytes(kFile) == bytes, "the file changed");
    v.require(scenario.files.openHandleCount() == 0, "a file handle was left open");
    for (const InspectRun* run : {&listing, &json, &check}) {
        // 0 stands for no errors and 1 for errors found; the comparison with the counted errors
        // further down depends on this.
        v.require(run->exitCode == 0 || run->exitCode == 1, "exit status " + std::to_string(run->exitCode));
        v.require(isUtf8(run->out) && isUtf8(run->err), "output that is not UTF-8");
        v.require(onlyPrintable(run->out) && onlyPrintable(run->err), "a control character in the output");
    }
    // Errors are found the same way whatever is shown.
    v.require(listing.exitCode == check.exitCode && json.exitCode == check.exitCode,
              "the modes disagree about errors: list " + std::to_string(listing.exitCode) + ", json " +
                  std::to_string(json.exitCode) + ", check " + std::to_string(check.exitCode));

    const std::vector<std::string> listed = linesOf(listing.out);
    // Even a file of no bytes must give at least one line.
    v.require(!listed.empty(), "an empty listing");
    for (const std::string& line : listed)
        v.require(utf8Length(line) <= kListingColumns, "a listing line wider than 79 columns: " + line);

    // Each line must stand as an object of its own. No output at all passes, since there is then
    // no line to look at.
    for (const std::string& line : linesOf(json.out)) {
        bool exponent = false;
        v.require(isJsonObject(line, &exponent), "not a JSON object: " + line);
        v.require(!exponent, "a JSON number in exponent form: " + line);
    }
    for (const std::string& line : linesOf(json.err)) v.require(startsWith(line, "error: "), "json's stderr: " + line);

    const std::vector<std::string> checked = linesOf(check.out);
    unsigned long errors = 0;
    unsigned long notes = 0;
    // The last line is the summary and is left out. Writing the bound as i + 1 < size also keeps
    // an empty output from wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < checked.size(); ++i) {
        const unsigned long findings = findingsOfLine(checked[i]);
        v.require(findings > 0, "not a finding line: " + checked[i]);
        v.require(utf8Length(checked[i]) <= kFindingColumns, "a finding line wider than 100 columns: " + checked[i]);
        // A folded line adds the N it stands for, not 1, so that the totals can match the
        // summary's.
        if (startsWith(checked[i], "error: ")) errors += findings;
        if (startsWith(checked[i], "note: ")) notes += findings;
    }
    // Two 64-bit counts of 20 digits each with the words around them take 55 characters, so 96
    // leaves room.
    char summary[96];
    // Only a count of exactly 1 drops the plural s: one error and no notes gives "1 error, 0
    // notes".
    std::snprintf(summary, sizeof summary, "%lu error%s, %lu note%s", errors, errors == 1 ? "" : "s", notes,
                  notes == 1 ? "" : "s");
    // A failed requirement does not leave the function, so the earlier ones guarantee nothing here
    // and back() needs its own test for an empty output.
    v.require(!checked.empty() && checked.back() == summary, "the check's summary does not count its lines");
    v.require((errors > 0) == (check.exitCode == 1), "exit status and errors disagree");
    const InspectRun counts = inspect({"--summary", kind, kFile});
    // linesOf dropped the line end, so it is put back: --summary must print that one line and
    // nothing after it.
    v.require(counts.exitCode == check.exitCode && !checked.empty() && counts.out == checked.back() + "\n",
              "--summary is not the check's last line: " + counts.out);
    return v.text();
}

std::string checkInspectWcUsers(const uint8_t* data, size_t size) { return checkInspection("wcusers", data, size); }
std::string checkInspectWcExport(const uint8_t* data, size_t size) { return checkInspection("wcexport", data, size); }
std::string checkInspectCvnUsers(const uint8_t* data, size_t size) { return checkInspection("cvnusers", data, size); }
std::string checkInspectCvnMsgs(const uint8_t* data, size_t size) { return checkInspection("cvnmsgs", data, size); }

}  // namespace fuzzcheck
