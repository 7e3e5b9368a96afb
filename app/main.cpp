#include "app/dispatch.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
    host::hostStart();
    const int exitCode = zantexMain(argc, argv);
    host::hostStop();
    return exitCode;
}
