/*
 * Fills service tables with pointers to this object's own members, so the object must outlive
 * every use of a table it returned.
 */
#include "platform/host/host_devices.h"

namespace host {

plat::Services HostDevices::withoutConsole() {
    return plat::Services{.files = &files,
                          .video = &video,
                          .clock = &clock,
                          .process = &process,
                          .breaks = &breaks,
                          .textOutput = &textOutput,
                          .directories = &directories,
                          .logFile = &logFile};
}

plat::Services HostDevices::withPlainConsole() {
    plat::Services services = withoutConsole();
    // The keyboard was built on plainStream and the multitasker on plainKeyboard, so these belong
    // together with the stream.
    services.keyboard = &plainKeyboard;
    services.multitasker = &plainMultitasker;
    services.stream = &plainStream;
    services.speaker = &silentSpeaker;
    return services;
}

}  // namespace host
