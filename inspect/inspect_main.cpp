#include "inspect/inspect_main.h"

#include <cstring>
#include <string>

#include "console/config.h"
#include "fileio/dospath.h"
#include "fileio/file.h"
#include "inspect/byte_reader.h"
#include "inspect/kinds.h"
#include "platform/platform.h"

namespace {

constexpr const char* kVersion = "zantex-inspect 1.02\n";
constexpr const char* kUsage =
    "Usage:  zantex-inspect [--json | --check] KIND FILE\n"
    "\n"
    "KIND is one of:\n"
    "   wcusers    a Wildcat! 3.5 user file\n"
    "   wcexport   an export file as UTIEXPRT writes it (utimsgs.txt)\n"
    "   cvnusers   a Corvane user file\n"
    "   cvnmsgs    a Corvane message base\n"
    "\n"
    "Without an option: one line per record in 80 columns and a summary; for wcusers and\n"
    "wcexport also what the conversion will do with each record.\n"
    "   --json     one JSON object per record (JSON Lines)\n"
    "   --check    one line per error or note; exit status 1 when there is an error\n"
    "   --help     this text          --version   the program's version\n";

enum class Kind : uint8_t { WcUsers, WcExport, CvnUsers, CvnMsgs };

struct KindName {
    const char* name;
    Kind kind;
};
constexpr KindName kKinds[] = {
    {"wcusers", Kind::WcUsers},
    {"wcexport", Kind::WcExport},
    {"cvnusers", Kind::CvnUsers},
    {"cvnmsgs", Kind::CvnMsgs},
};

int refuse(Writer& err, const char* reason, const char* detail) {
    err.format("zantex-inspect: %s%s\nTry 'zantex-inspect --help'.\n", reason, detail);
    return kInspectUsage;
}

int look(Kind kind, const char* path, Mode mode, Writer& out, Writer& err) {
    // The file is found as zantex finds it (a DOS path under ZANTEX_DRIVES, names case-blind);
    // messages show it as typed.
    dosPathsLoad();
    std::string hostPath;
    if (!dosHostPath("file", path, &hostPath)) {
        err.format("zantex-inspect: %s: ambiguous: a folder holds names that differ only in case\n", path);
        return kInspectUsage;
    }
    const int attributes = plat::files().probe(hostPath.c_str());
    if (attributes < 0) {
        err.format("zantex-inspect: %s: no such file\n", path);
        return kInspectUsage;
    }
    if ((attributes & kAttrDirectory) != 0) {
        err.format("zantex-inspect: %s: a directory, not a file\n", path);
        return kInspectUsage;
    }
    Findings findings(mode, out, err);
    Look what{mode, out, findings};
    if (kind == Kind::WcExport) {
        // The conversion's line reader reports a failing read through its error window.
        conInit();
        lookAtWcExport(hostPath.c_str(), what);
    } else {
        ByteReader file;
        if (!file.open(hostPath.c_str())) {
            err.format("zantex-inspect: %s: cannot be opened: %s\n", path, fileErrorTextFor(file.errorCode()));
            return kInspectUsage;
        }
        switch (kind) {
        case Kind::WcUsers: lookAtWcUsers(file, what); break;
        case Kind::CvnUsers: lookAtCvnUsers(file, what); break;
        case Kind::CvnMsgs: lookAtCvnMsgs(file, what); break;
        case Kind::WcExport: break;
        }
    }
    if (mode == Mode::Check) findings.summary();
    return findings.errors() > 0 ? kInspectFileError : kInspectFine;
}

}  // namespace

int inspectMain(int argc, char** argv, plat::ConsoleStream& outStream, plat::ConsoleStream& errStream) {
    Writer out(outStream);
    Writer err(errStream);
    Mode mode = Mode::List;
    bool modeGiven = false;
    const char* words[2] = {nullptr, nullptr};
    int wordCount = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            out.put(kUsage);
            return kInspectFine;
        }
        if (std::strcmp(a, "--version") == 0) {
            out.put(kVersion);
            return kInspectFine;
        }
        if (std::strcmp(a, "--json") == 0 || std::strcmp(a, "--check") == 0) {
            if (modeGiven) return refuse(err, "--json and --check cannot be given together", "");
            mode = a[2] == 'j' ? Mode::Json : Mode::Check;
            modeGiven = true;
            continue;
        }
        if (a[0] == '-' && a[1] != '\0') return refuse(err, "unknown option ", a);
        if (wordCount == 2) return refuse(err, "too many arguments: ", a);
        words[wordCount++] = a;
    }
    if (wordCount < 2) return refuse(err, "a KIND and a FILE are needed", "");
    for (const KindName& k : kKinds)
        if (std::strcmp(words[0], k.name) == 0) return look(k.kind, words[1], mode, out, err);
    return refuse(err, "unknown kind ", words[0]);
}
