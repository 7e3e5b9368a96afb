#include "msgs/convert.h"

#include <new>
#include <string>

#include "fileio/file.h"
#include "fileio/textreader.h"
#include "msgs/base.h"
#include "msgs/export.h"
#include "msgs/msg_log.h"
#include "msgs/number.h"
#include "msgs/tool.h"
#include "run/convlog.h"
#include "run/outcome.h"
#include "run/switch_steps.h"

namespace {

// Converts every export record; true when the export ended (the counts are then in the
// header block, still to be written), false after a message that could not be written.
bool convertExport(MessageBase* base, TextReader* reader) {
    uint32_t progress = 0;
    BaseCounts counts;

    uint32_t cutAt = 0;  // the record the export's data ended inside, if any

    RunningCount count;
    count.start();
    msgLogStart();
    for (;;) {
        ++progress;
        count.show(progress);
        int32_t number = 0;
        bool endedInside = false;
        const int16_t read = readExportRecord(reader, base, &number, &endedInside);
        if (endedInside) cutAt = progress;
        if (read == -1) {
            // Ends as a failed append does: a base with all its messages but counts of none,
            // which the inspector finds incomplete, rather than a "Finished!" short of messages.
            convlogMessage("\nUnable to read record from (%s), aborting...\n", kExportFileName);
            msgLogFinish(counts.highest, counts.lowest, counts.written, false);
            return false;
        }
        if (read == 0) break;
        if (base->appendMessage() == -1) {
            convlogMessage("\n\nUnable to write message...\n");
            msgLogFinish(counts.highest, counts.lowest, counts.written, false);
            return false;
        }
        msgLogWritten(number, base->message()[msg::kBlockCount.offset]);
        counts.add(number);
    }
    counts.store(base->baseHeader);
    msgLogFinish(counts.highest, counts.lowest, counts.written, true);
    // The tool stopped part-way through a message: what it left is converted, but the
    // operator and a script learn that the base may lack the end of the conference.
    if (cutAt != 0) {
        outcomeNotice(std::string(kExportFileName) + " ends inside message " + std::to_string(cutAt) +
                      "; its text may be cut");
        outcomeFailed();
    }
    return true;
}

}  // namespace

void convertMessages(const char* parameters) {
    std::string parts[3];
    int16_t confNumber = 0;
    // A conference number that does not fit the tool's 16 bits would export another
    // conference; it is refused like any other malformed parameter.
    if (!splitParameters(parameters, parts) || !textToShort(parts[1].c_str(), &confNumber)) {
        refuseParameters(kMsgsSwitch, parameters);
        return;
    }
    // Messages and WCHOME (the tool is a DOS program) take the paths as typed; the existence
    // checks and the base use the host paths.
    const SwitchPath homeDir = switchPath("home", parts[0]);
    const SwitchPath targetPath = switchPath("target", parts[2]);
    if (!sourceAndTargetReady(homeDir, SwitchSource::Folder, targetPath)) return;

    // Conference 0 is asked for, as ever, but a name typed for a number is most likely a mistake.
    if (!textHoldsNumber(parts[1].c_str())) {
        outcomeWarning("conference text \"" + parts[1] + "\" holds no number: conference 0 is exported");
        outcomeFailed();
    }
    // An interrupted run removes the export file, as the normal path does.
    fileScratchIfInterrupted(kExportFileName);
    runExportTool(homeDir.typed.c_str(), confNumber);

    TextReader reader;
    const int16_t opened = textOpen(kExportFileName, plat::kModeReadDenyNone, &reader);
    // Until its header block holds the counts, an interrupted run removes the base it created.
    MessageBase* base = new (std::nothrow) MessageBase(targetPath.host.c_str(), targetPath.typed.c_str());
    bool finished = false;
    // A base this run made, whatever comes of it, is never the report's to overwrite.
    if (base != nullptr) fileNoteConverted(base->handle);
    if (base != nullptr && base->existed) {
        // Something took the target's place while the tool ran.
        refuseExisting(targetPath);
    } else if (opened == -1 || base == nullptr || base->handle == -1) {
        convlogMessage("Unable to initialize file...\n");
    } else {
        finished = convertExport(base, &reader);
    }

    textClose(&reader);
    // The header block goes back and the base is put on disk and closed, which an interruption
    // then leaves; only then is the run finished. The messages are in the file either way, but
    // without a whole header block Corvane does not know them: the operator is told.
    if (base != nullptr) {
        const MessageBase::Closed closed = base->close();
        if (finished && closed.onDisk) RunningCount::finished();
        if (finished && !closed.onDisk) convlogMessage("\n\nUnable to write message...\n");
        if (!closed.headerWritten)
            convlogMessage("Unable to write message base header to (%s)...\n", targetPath.typed.c_str());
    }
    delete base;
    fileDelete(kExportFileName);
    fileScratchIfInterrupted(nullptr);
}
