#include "msgs/convert.h"

#include <new>
#include <string>

#include "console/output.h"
#include "encode/fields.h"
#include "fileio/convlog.h"
#include "fileio/dospath.h"
#include "fileio/file.h"
#include "fileio/textreader.h"
#include "msgs/base.h"
#include "msgs/export.h"
#include "msgs/msg_log.h"
#include "msgs/number.h"
#include "msgs/tool.h"

namespace {

struct Parameters {
    std::string homeDir;
    std::string confText;
    std::string targetPath;
};

bool splitParameters(const std::string& text, Parameters* out) {
    const size_t first = text.find(';');
    if (first == std::string::npos) return false;
    const size_t second = text.find(';', first + 1);
    if (second == std::string::npos) return false;
    out->homeDir = text.substr(0, first);
    out->confText = text.substr(first + 1, second - first - 1);
    out->targetPath = text.substr(second + 1);
    return !out->homeDir.empty() && !out->confText.empty() && !out->targetPath.empty();
}

void convertExport(MessageBase* base, TextReader* reader) {
    uint32_t progress = 0;
    int32_t highest = 0;
    int32_t lowest = kNoLowestNumber;
    int32_t written = 0;

    conPrintf("Processing . . . ");
    const int column = conWhereX();
    msgLogStart();
    for (;;) {
        ++progress;
        conGotoXY(column, conWhereY());
        conPrintf("%lu", static_cast<unsigned long>(progress));
        int32_t number = 0;
        if (readExportRecord(reader, base, &number) == 0) break;
        if (base->appendMessage() == -1) {
            convlogMessage("\n\nUnable to write message...\n");
            msgLogFinish(highest, lowest, written, false);
            return;
        }
        msgLogWritten(number, base->message()[kMsgBlockCount]);
        if (number > highest) highest = number;
        if (number < lowest) lowest = number;
        ++written;
    }
    conPrintf("\nFinished!\n\n");
    toMbfSingle(base->baseHeader + kBaseHighMessageNumber, highest);
    toMbfSingle(base->baseHeader + kBaseLowMessageNumber, lowest);
    toMbfSingle(base->baseHeader + kBaseMessageCount, written);
    msgLogFinish(highest, lowest, written, true);
}

}  // namespace

void convertMessages(const char* parameters) {
    Parameters p;
    int16_t confNumber = 0;
    // A conference number that does not fit the tool's 16 bits would export another
    // conference; it is refused like any other malformed parameter.
    if (!splitParameters(parameters, &p) || !textToShort(p.confText.c_str(), &confNumber)) {
        convlogMessage("Invalid parameters passed to MSGS switch...\n(%s)\n", parameters);
        return;
    }
    // Messages and WCHOME (the tool is a DOS program) take the paths as typed; the existence
    // checks and the base use the host paths. An ambiguous DOS path is refused as not existing.
    std::string homeHost;
    std::string targetHost;
    const bool homeClear = dosHostPath("home", p.homeDir, &homeHost);
    const bool targetClear = dosHostPath("target", p.targetPath, &targetHost);
    if (!homeClear) {
        convlogMessage("(%s) doesn't exist, conversion aborted...\n", p.homeDir.c_str());
        return;
    }
    if (fileMakeDir(homeHost.c_str()) == 0) {
        fileRemoveDir(homeHost.c_str());
        convlogMessage("(%s) doesn't exist, conversion aborted...\n", p.homeDir.c_str());
        return;
    }
    if (!targetClear) {
        convlogMessage("(%s) doesn't exist, conversion aborted...\n", p.targetPath.c_str());
        return;
    }
    if (fileProbe(targetHost.c_str()) != kProbeNoMatch) {
        convlogMessage("(%s) already exists, conversion aborted...\n", p.targetPath.c_str());
        return;
    }

    // An interrupted run removes the export file, as the normal path does.
    fileScratchIfInterrupted(kExportFileName);
    runExportTool(p.homeDir.c_str(), confNumber);

    TextReader reader;
    const int16_t opened = textOpen(kExportFileName, kModeReadDenyNone, &reader);
    MessageBase* base = new (std::nothrow) MessageBase(targetHost.c_str());
    if (opened == -1 || base == nullptr || base->handle == -1) {
        convlogMessage("Unable to initialize file...\n");
    } else {
        // Until its header block holds the counts, an interrupted run removes the base it created.
        fileRemoveIfInterrupted(base->handle, p.targetPath.c_str());
        convertExport(base, &reader);
    }

    textClose(&reader);
    delete base;  // writes the header block and closes the base, which an interruption then leaves
    fileDelete(kExportFileName);
    fileScratchIfInterrupted(nullptr);
}
