/*
 * Runs the inspector's command line. inspectMain sorts the arguments into options and at most
 * three words, then hands them to verifyWords, which compares a conversion's result with its
 * source, or to look, which examines one file. look resolves the path, guesses the kind from the
 * head, passes the file to the reader for the chosen kind and turns the outcome into an exit
 * status. The readers report through the Findings object in Look, whose error count decides
 * between status 0 and 1; a failed read overrides that count with status 2.
 */
#include "inspect/inspect_main.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "fileio/dospath.h"
#include "fileio/file.h"
#include "fileio/retry.h"
#include "inspect/byte_reader.h"
#include "inspect/file_kind.h"
#include "inspect/kinds.h"
#include "inspect/verify.h"
#include "platform/platform.h"
#include "run/outcome.h"
#include "run/switch_run.h"

namespace {

constexpr const char* kVersion = "zantex-inspect 1.02\n";
constexpr const char* kUsage =
    "Usage:  zantex-inspect [--json | --check | --summary] [KIND] FILE\n"
    "        zantex-inspect --verify wcusers|wcexport SOURCE TARGET\n"
    "\n"
    "KIND, in any case, is one of (without it, the file's own kind is found):\n"
    "   wcusers    a Wildcat! 3.5 user file\n"
    "   wcexport   an export file as UTIEXPRT writes it (utimsgs.txt)\n"
    "   cvnusers   a Corvane user file\n"
    "   cvnmsgs    a Corvane message base\n"
    "\n"
    "Without an option: one line per record in 79 columns and a summary; for wcusers\n"
    "and wcexport also what the conversion will do with each record.\n"
    "   --json     one JSON object per record (JSON Lines)\n"
    "   --check    one line per error or note; exit status 1 when there is an error\n"
    "   --summary  the check's counts alone\n"
    "   --verify   whether TARGET is, byte for byte, what converting SOURCE writes\n"
    "              (with this ZANTEX_SYSOP_PASSWORD); exit status 1 and the first\n"
    "              difference when it does not\n"
    "   -h, --help this text          --version   the program's version\n"
    "Exit status: 0 no error, 1 the file has an error, 2 wrong arguments or a file\n"
    "that cannot be read (its reason on standard error).\n";

// What the command line asks of look. An empty kind means that none was named and the detected one
// is used; summaryOnly is set only together with Mode::Check.
struct Request {
    Mode mode = Mode::List;
    bool summaryOnly = false;
    std::optional<Kind> kind;
    const char* path = nullptr;
};

// detail follows reason directly, so a reason that takes one ends in a space and the others come
// with an empty detail. The status is returned so that a caller can refuse and leave in one
// statement.
int refuse(Writer& err, const char* reason, const char* detail) {
    err.format("zantex-inspect: %s%s\nTry 'zantex-inspect --help'.\n", reason, detail);
    return kInspectUsage;
}

// A file that cannot be read to its end is not judged: what was shown stands, the reason is
// the host's.
int unreadable(Writer& err, const char* path, const std::string& reason) {
    err.format("zantex-inspect: %s: %s\n", path, reason.c_str());
    return kInspectUsage;
}

int look(const Request& request, Writer& out, Writer& err) {
    const char* path = request.path;
    // The file is found as zantex finds it (a DOS path under ZANTEX_DRIVES, names case-blind);
    // messages show it as typed.
    dosPathsLoad();
    std::string hostPath;
    if (!dosHostPath(path, &hostPath)) {
        err.format("zantex-inspect: %s: ambiguous: a folder holds names that differ only in case\n", path);
        return kInspectUsage;
    }
    if (!isFileToRead(hostPath.c_str(), path, err)) return kInspectUsage;
    ByteReader file;
    if (!file.open(hostPath.c_str())) return unreadable(err, path, file.reason());
    static constexpr uint8_t kNothing = 0;
    // A start value that keeps head pointing at a real byte should peek leave it unset.
    const uint8_t* head = &kNothing;  // an empty file's
    const uint32_t headLength = std::min(file.peek(&head), kKindHeadBytes);
    // Tested before the guess: after a failed read the head says nothing reliable about the file's
    // kind.
    if (file.failed()) return unreadable(err, path, file.reason());
    const std::optional<Kind> found = kindOf(head, headLength, file.size());

    // This start value is never used: the branches below either set kind or return.
    Kind kind = Kind::WcUsers;
    // A kind named by the user wins over the detected one, even when they differ. A detected kind
    // is announced on standard error, which leaves the records on standard output undisturbed.
    if (request.kind) {
        kind = *request.kind;
    } else if (found) {
        kind = *found;
        err.format("zantex-inspect: %s: %s (%s)\n", path, kindDescription(kind), kindName(kind));
    } else {
        err.format("zantex-inspect: %s: not a file of any kind known here; name its KIND\n", path);
        return kInspectUsage;
    }

    Findings findings(request.mode, out, err, request.summaryOnly);
    Look what{request.mode, out, findings};
    // A file with another kind's marks and not those of the kind given is taken for that other.
    if (request.kind && found && *found != kind && !hasKind(kind, head, headLength, file.size())) {
        // In JSON Lines the finding itself goes to standard error.
        if (request.mode != Mode::Json)
            err.format("zantex-inspect: %s: looks like %s (%s), not %s\n", path, kindDescription(*found),
                       kindName(*found), kindDescription(kind));
        // Reached only when the named kind's own marks are missing too, since kindOf reports just
        // the first of several kinds that may fit. It counts as an error, so the status becomes 1
        // even if the look finds nothing else, but the file is still read as the kind named.
        findings.error({"file"}, 0, "it looks like %s (%s), not %s", kindDescription(*found), kindName(*found),
                       kindDescription(kind));
    }
    if (kind == Kind::WcExport) {
        // Nobody is asked about a failing read: the look ends there, the run failed.
        runBegin();
        fileRetrySetNeverAsk(true);
        lookAtWcExport(hostPath.c_str(), file, what);
        // The setting outlasts the call, so it is put back before the test below can return.
        fileRetrySetNeverAsk(false);
        // The conversion's line reader does the reading here, so a failure arrives in
        // what.unreadable and its reason comes from fileErrorText().
        if (what.unreadable) return unreadable(err, path, outcomeReasonText(hostPath, fileErrorText()));
    } else {
        switch (kind) {
        case Kind::WcUsers: lookAtWcUsers(file, what); break;
        case Kind::CvnUsers: lookAtCvnUsers(file, what); break;
        case Kind::CvnMsgs: lookAtCvnMsgs(file, what); break;
        // Handled by the branch above; listed so that the switch covers every Kind.
        case Kind::WcExport: break;
        }
        // Comes before finish: a file that was not read to its end gets no closing lines and no
        // verdict.
        if (file.failed()) return unreadable(err, path, file.reason());
    }
    // finish adds a line for each rule with more findings than are shown, so it must follow the
    // look and precede the counts. With 103 errors of one rule, 100 are listed and this line tells
    // of 3 more. Under --summary it prints nothing, and the counts are all that findings show.
    findings.finish();
    if (request.mode == Mode::Check) findings.summary();
    return findings.errors() > 0 ? kInspectFileError : kInspectFine;
}

int verifyWords(const char* const (&words)[3], int wordCount, bool modeGiven, Writer& out, Writer& err) {
    if (modeGiven) return refuse(err, "--verify cannot be given with --json, --check or --summary", "");
    // Has to precede the use of words[0]: slots that were not filled are still null.
    if (wordCount < 3) return refuse(err, "--verify needs a KIND, a SOURCE and a TARGET", "");
    const std::optional<Kind> kind = kindNamed(words[0]);
    // An empty optional equals neither kind, so an unknown word is refused here along with the
    // Corvane kinds.
    if (kind != Kind::WcUsers && kind != Kind::WcExport)
        return refuse(err, "--verify takes wcusers or wcexport, not ", words[0]);
    // Both files are found as zantex finds them; messages show them as typed.
    dosPathsLoad();
    std::string source;
    std::string target;
    const auto ambiguous = [&](const char* typed) {
        err.format("zantex-inspect: %s: ambiguous: a folder holds names that differ only in case\n", typed);
        return kInspectUsage;
    };
    // The source is resolved first, so when both paths are ambiguous only the source is reported.
    if (!dosHostPath(words[1], &source)) return ambiguous(words[1]);
    if (!dosHostPath(words[2], &target)) return ambiguous(words[2]);
    // Each pair is the resolved host path, then the path as typed.
    const VerifyFile sourceFile{source.c_str(), words[1]};
    const VerifyFile targetFile{target.c_str(), words[2]};
    return kind == Kind::WcUsers ? verifyUsers(sourceFile, targetFile, out, err)
                                 : verifyExport(sourceFile, targetFile, out, err);
}

}  // namespace

int inspectMain(int argc, char** argv, plat::ConsoleStream& outStream, plat::ConsoleStream& errStream) {
    Writer out(outStream);
    Writer err(errStream);
    Request request;
    bool modeGiven = false;
    bool optionsEnd = false;
    const char* words[3] = {nullptr, nullptr, nullptr};
    int wordCount = 0;
    bool verify = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // A lone "-" counts as a word. After "--" everything does, so a file whose name begins
        // with a dash can be given.
        if (!optionsEnd && a[0] == '-' && a[1] != '\0') {
            if (std::strcmp(a, "--") == 0) {
                optionsEnd = true;
                continue;
            }
            // Help and version act as soon as they are met: later arguments are not looked at,
            // while a wrong one before them has already been refused.
            if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
                out.put(kUsage);
                return kInspectFine;
            }
            if (std::strcmp(a, "--version") == 0) {
                out.put(kVersion);
                return kInspectFine;
            }
            if (std::strcmp(a, "--verify") == 0) {
                verify = true;
                continue;
            }
            const bool json = std::strcmp(a, "--json") == 0;
            const bool summary = std::strcmp(a, "--summary") == 0;
            if (!json && !summary && std::strcmp(a, "--check") != 0) return refuse(err, "unknown option ", a);
            // --summary is a check that shows less, so it shares Mode::Check. That lets --check
            // and --summary stand together, while --json with either is refused in any order.
            const Mode mode = json ? Mode::Json : Mode::Check;
            if (modeGiven && mode != request.mode)
                return refuse(err, "--json cannot be given with --check or --summary", "");
            request.mode = mode;
            // Kept once set, so a later --check does not undo an earlier --summary.
            request.summaryOnly = request.summaryOnly || summary;
            modeGiven = true;
            continue;
        }
        // The limit is 3 once --verify has been seen and 2 until then, so --verify must come
        // before the third word. The test also keeps wordCount within the array.
        if (wordCount == (verify ? 3 : 2)) return refuse(err, "too many arguments: ", a);
        words[wordCount++] = a;
    }
    if (verify) return verifyWords(words, wordCount, modeGiven, out, err);
    if (wordCount == 0) return refuse(err, "a FILE is needed", "");
    if (wordCount == 2) {
        request.kind = kindNamed(words[0]);
        if (!request.kind) return refuse(err, "unknown kind ", words[0]);
    }
    // The file is the last word: words[0] when it stands alone, words[1] after a KIND.
    request.path = words[wordCount - 1];
    return look(request, out, err);
}
