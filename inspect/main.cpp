/*
 * Starts the host's services, then returns inspectMain's status.
 */
#include "inspect/inspect_main.h"
#include "platform/host/tool_host.h"

int main(int argc, char** argv) {
    host::toolHostStart();
    return inspectMain(argc, argv, host::toolStandardOutput(), host::toolStandardError());
}
