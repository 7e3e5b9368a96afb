#include "users/convert.h"

#include <memory>
#include <new>
#include <string>

#include "fileio/file.h"
#include "run/convlog.h"
#include "run/outcome.h"
#include "run/switch_steps.h"
#include "users/level_report.h"
#include "users/map_user.h"
#include "users/source_file.h"
#include "users/sysop_password.h"
#include "users/target_file.h"
#include "users/user_log.h"

namespace {

void convertRecords(SourceUserFile& source, TargetUserFile& target, const std::string& sourcePath,
                    const std::string& targetPath) {
    RunningCount count;
    count.start();
    uint32_t counter = 0;
    // The run's profiles: numbered from 1 for every switch, emptied by the report.
    ProfileList profiles;
    UserLog log(source);
    bool writeFailed = false;
    while (true) {
        const int read = source.readRecord(counter);
        ++counter;
        if (read != 0) {
            // Only the end of the file ends the loop quietly; a failed read would lose the
            // users behind it under a "Finished!", so it is said.
            const bool endOfFile = fileErrorState().code == plat::kCodeShortRead;
            log.stopped(counter - 1);
            if (!endOfFile) convlogMessage("\nUnable to read record from (%s), aborting...", sourcePath.c_str());
            break;
        }
        count.show(counter);
        if (!mapUser(target.record, source.record, source.recordLength, profiles)) {
            log.skipped(counter - 1, target.record);
            continue;
        }
        if (target.appendRecord() != 0) {
            log.appendFailed(counter - 1, target.record);
            convlogMessage("\nUnable to add record to (%s), aborting...", targetPath.c_str());
            writeFailed = true;
            break;
        }
        log.converted(counter - 1, target.record);
    }
    // "Finished!" means on disk: a target that cannot be put there failed as a write does.
    if (target.flush() != 0 && !writeFailed)
        convlogMessage("\nUnable to add record to (%s), aborting...", targetPath.c_str());
    // Everything the source gave is in the target: from here on an interruption leaves it.
    fileKeepIfInterrupted(target.handle);
    RunningCount::finished();
    log.finish(profiles);
    writeLevelReport(profiles);
}

}  // namespace

void convertUsers(const char* parameters) {
    std::string paths[2];
    if (!splitParameters(parameters, paths)) {
        refuseParameters(kUsersSwitch, parameters);
        return;
    }
    // Messages show the paths as typed; the files are reached through their host paths.
    const SwitchPath sourcePath = switchPath("source", paths[0]);
    const SwitchPath targetPath = switchPath("target", paths[1]);
    if (!sourceAndTargetReady(sourcePath, SwitchSource::File, targetPath)) return;

    // Both are opened before either is looked at, so a target created here stays behind even
    // when the source cannot be read. Until every record is in, an interrupted run removes it.
    std::unique_ptr<SourceUserFile> source(new (std::nothrow) SourceUserFile(sourcePath.host.c_str()));
    std::unique_ptr<TargetUserFile> target(new (std::nothrow)
                                               TargetUserFile(targetPath.host.c_str(), targetPath.typed.c_str()));
    if (target && target->existed) {
        refuseExisting(targetPath);
        return;
    }
    // What this run read and made, whatever comes of it, is never the report's to overwrite.
    if (source) fileNoteConverted(source->handle);
    if (target) fileNoteConverted(target->handle);
    if (!source || !target || source->handle == -1 || target->handle == -1) {
        convlogMessage("Unable to initialize file...\n");
        return;
    }

    setSysopDefaults(target->record);
    if (target->appendRecord() != 0) {
        convlogMessage("Unable to add record to (%s), aborting...\n", targetPath.typed.c_str());
        return;
    }
    // Said, never shown: a board converted with it shares its sysop password with every other.
    if (hasDefaultSysopPassword(target->record))
        outcomeWarning("the sysop record has the default password; set " + std::string(kSysopPasswordVariable) +
                       ", or change it in Corvane");
    convertRecords(*source, *target, sourcePath.typed, targetPath.typed);
}
