#include "users/convert.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "console/output.h"
#include "fileio/file.h"
#include "users/level_report.h"
#include "users/map_user.h"
#include "users/source_file.h"
#include "users/target_file.h"

namespace {

constexpr char kPathSeparator = ';';

void convertRecords(SourceUserFile& source, TargetUserFile& target, const std::string& targetPath) {
    conPrintf("Processing . . . ");
    const int countColumn = conWhereX();
    uint32_t counter = 0;
    while (true) {
        const int read = source.readRecord(counter);
        ++counter;
        if (read != 0) break;
        conGotoXY(countColumn, conWhereY());
        conPrintf("%lu", static_cast<unsigned long>(counter));
        if (!mapUser(target.record, source.record, source.recordLength)) continue;
        if (target.appendRecord() != 0) {
            conPrintf("\nUnable to add record to (%s), aborting...", targetPath.c_str());
            break;
        }
    }
    conPrintf("\nFinished!\n\n");
    writeLevelReport();
}

}  // namespace

void convertUsers(const char* parameters) {
    const char* separator = std::strchr(parameters, kPathSeparator);
    if (separator == nullptr || separator == parameters || separator[1] == '\0') {
        conPrintf("Invalid parameters passed to USERS switch...\n(%s)\n", parameters);
        return;
    }
    const std::string sourcePath(parameters, separator);
    const std::string targetPath(separator + 1);

    if (fileProbe(sourcePath.c_str()) == kProbeNoMatch) {
        conPrintf("(%s) doesn't exist, conversion aborted...\n", sourcePath.c_str());
        return;
    }
    if (fileProbe(targetPath.c_str()) != kProbeNoMatch) {
        conPrintf("(%s) already exists, conversion aborted...\n", targetPath.c_str());
        return;
    }

    // Both are opened before either is looked at, so a target created here stays behind even
    // when the source cannot be read.
    std::unique_ptr<SourceUserFile> source(new (std::nothrow) SourceUserFile(sourcePath.c_str()));
    std::unique_ptr<TargetUserFile> target(new (std::nothrow) TargetUserFile(targetPath.c_str()));
    if (!source || !target || source->handle == -1 || target->handle == -1) {
        conPrintf("Unable to initialize file...\n");
        return;
    }

    setSysopDefaults(target->record);
    if (target->appendRecord() != 0) {
        conPrintf("Unable to add record to (%s), aborting...\n", targetPath.c_str());
        return;
    }
    convertRecords(*source, *target, targetPath);
}
