#include "app/switch_run.h"

#include "fileio/convlog.h"
#include "fileio/file.h"
#include "fileio/outcome.h"

void switchReset() {
    fileErrorState() = FileErrorState{};
    criticalErrorRecord() = CriticalErrorRecord{};
    handleNameTable() = HandleNameTable{};
    convlogReset();
    outcomeBegin();
}

void switchBegin(const char* switchName, const char* parameters) {
    switchReset();
    convlogBegin(switchName, parameters);
}

bool switchEnd() {
    convlogEnd();
    outcomeEnd();
    return outcomeHasFailed();
}
