#include "platform/host/host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/host_devices.h"
#include "platform/host/interruption.h"
#include "platform/host/posix_process.h"
#include "platform/host/signals.h"
#include "platform/host/terminal.h"
#include "platform/host/terminal_keyboard.h"
#include "platform/host/terminal_line_input.h"
#include "platform/platform.h"

namespace host {

namespace {

HostDevices devices;
TerminalLineKeyboard terminalLineKeyboard(devices.plainStream);
TerminalMultitasker terminalLineMultitasker(terminalLineKeyboard.keys());
bool terminalLineInput = false;
bool started = false;

void flushBeforeChild() { plat::stream().flush(); }

void stopAtExit() { hostStop(); }

// A standard descriptor that was closed when the program started is opened on /dev/null, so
// that no file this program opens later takes its number and receives the screen's text, and
// the export tool finds all three. Reading for 0, writing for 1 and 2.
void openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

void hostStart(Screen screen) {
    if (started) return;
    started = true;
    openClosedStandardDescriptors();
    signalsInstall();
    interruptionInstall();

    plat::Services services = devices.withoutConsole();
    if (screen == Screen::TerminalWhenInteractive && terminalStart(devices.video, services)) {
        setChildHooks(terminalSuspend, terminalResume);
    } else {
        services = devices.withPlainConsole();
        if (isatty(STDIN_FILENO)) {
            // The operator is at the terminal (output redirected, or a terminal that cannot
            // show the screen): keys as typed.
            terminalLineKeyboard.start(STDIN_FILENO, isatty(STDOUT_FILENO) != 0);
            services.keyboard = &terminalLineKeyboard;
            services.multitasker = &terminalLineMultitasker;
            terminalLineInput = true;
        }
        setChildHooks(flushBeforeChild, nullptr);
        setChildQuiet(true);
    }
    plat::install(services);
    std::atexit(stopAtExit);
}

void hostStop() {
    if (!started) return;
    started = false;
    plat::stream().flush();
    if (terminalActive()) terminalStop();
    if (terminalLineInput) terminalLineKeyboard.stop();
}

}  // namespace host
