/*
 * Sets up a command-line tool's platform services on the plain console and hands out its two
 * output streams, which live as long as the program.
 */
#include "platform/host/tool_host.h"

#include <unistd.h>

#include "platform/host/host_devices.h"
#include "platform/host/raw_stream.h"
#include "platform/platform.h"

namespace host {

namespace {

HostDevices devices;
RawStream standardOutput(STDOUT_FILENO);
// Static because its address goes into the installed services and must outlive toolHostStart.
RawStream standardError(STDERR_FILENO);

}  // namespace

void toolHostStart() {
    plat::Services services = devices.withPlainConsole();
    // Set before install, so that lines written through the services stay out of standard output.
    services.stream = &standardError;  // the error window's lines, should one open
    plat::install(services);
}

plat::ConsoleStream& toolStandardOutput() { return standardOutput; }
plat::ConsoleStream& toolStandardError() { return standardError; }

}  // namespace host
