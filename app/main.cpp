#include "app/dispatch.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    // A help or version text goes to standard output as it stands, also on a terminal.
    const bool textOnly = zantexRequest(argc, argv) != ZantexRequest::Conversion;
    host::hostStart(textOnly ? host::Screen::Plain : host::Screen::TerminalWhenInteractive);
    const int exitCode = zantexMain(argc, argv);
    host::hostStop();
    return exitCode;
}
