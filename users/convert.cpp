#include "users/convert.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "console/output.h"
#include "fileio/convlog.h"
#include "fileio/dospath.h"
#include "fileio/file.h"
#include "users/level_report.h"
#include "users/map_user.h"
#include "users/source_file.h"
#include "users/target_file.h"
#include "users/user_log.h"

namespace {

constexpr char kPathSeparator = ';';

void convertRecords(SourceUserFile& source, TargetUserFile& target, const std::string& sourcePath,
                    const std::string& targetPath) {
    conPrintf("Processing . . . ");
    const int countColumn = conWhereX();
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
            const bool endOfFile = fileErrorState().code == kCodeShortRead;
            log.stopped(counter - 1);
            if (!endOfFile) convlogMessage("\nUnable to read record from (%s), aborting...", sourcePath.c_str());
            break;
        }
        conGotoXY(countColumn, conWhereY());
        conPrintf("%lu", static_cast<unsigned long>(counter));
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
    conPrintf("\nFinished!\n\n");
    log.finish(profiles);
    writeLevelReport(profiles);
}

}  // namespace

void convertUsers(const char* parameters) {
    const char* separator = std::strchr(parameters, kPathSeparator);
    if (separator == nullptr || separator == parameters || separator[1] == '\0') {
        convlogMessage("Invalid parameters passed to USERS switch...\n(%s)\n", parameters);
        return;
    }
    const std::string sourcePath(parameters, separator);
    const std::string targetPath(separator + 1);
    // Messages show the paths as typed; the files are reached through their host paths.
    std::string sourceHost;
    std::string targetHost;
    const bool sourceClear = dosHostPath("source", sourcePath, &sourceHost);
    const bool targetClear = dosHostPath("target", targetPath, &targetHost);

    if (!sourceClear || fileProbe(sourceHost.c_str()) == kProbeNoMatch) {
        convlogMessage("(%s) doesn't exist, conversion aborted...\n", sourcePath.c_str());
        return;
    }
    // An ambiguous DOS path is refused rather than guessed, the target's as well.
    if (!targetClear) {
        convlogMessage("(%s) doesn't exist, conversion aborted...\n", targetPath.c_str());
        return;
    }
    if (fileProbe(targetHost.c_str()) != kProbeNoMatch) {
        convlogMessage("(%s) already exists, conversion aborted...\n", targetPath.c_str());
        return;
    }

    // Both are opened before either is looked at, so a target created here stays behind even
    // when the source cannot be read.
    std::unique_ptr<SourceUserFile> source(new (std::nothrow) SourceUserFile(sourceHost.c_str()));
    std::unique_ptr<TargetUserFile> target(new (std::nothrow) TargetUserFile(targetHost.c_str()));
    if (!source || !target || source->handle == -1 || target->handle == -1) {
        convlogMessage("Unable to initialize file...\n");
        return;
    }

    // Until every record is in, an interrupted run removes the target it created.
    fileRemoveIfInterrupted(target->handle, targetPath.c_str());
    setSysopDefaults(target->record);
    if (target->appendRecord() != 0) {
        convlogMessage("Unable to add record to (%s), aborting...\n", targetPath.c_str());
        return;
    }
    convertRecords(*source, *target, sourcePath, targetPath);
}
