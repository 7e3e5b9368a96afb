#include "users/convert.h"

#include <memory>
#include <new>
#include <string>

#include "fileio/convlog.h"
#include "fileio/file.h"
#include "fileio/outcome.h"
#include "fileio/switch_steps.h"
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
            break;
        }
        log.converted(counter - 1, target.record);
    }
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
    // when the source cannot be read.
    std::unique_ptr<SourceUserFile> source(new (std::nothrow) SourceUserFile(sourcePath.host.c_str()));
    std::unique_ptr<TargetUserFile> target(new (std::nothrow) TargetUserFile(targetPath.host.c_str()));
    if (!source || !target || source->handle == -1 || target->handle == -1) {
        convlogMessage("Unable to initialize file...\n");
        return;
    }

    // Until every record is in, an interrupted run removes the target it created.
    fileRemoveIfInterrupted(target->handle, targetPath.typed.c_str());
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
