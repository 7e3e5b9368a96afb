#include "platform/host/interruption.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr size_t kPathRoom = 4096;
constexpr size_t kNameRoom = 512;
constexpr size_t kGuardSlots = 8;
constexpr size_t kCreatedSlots = 32;

struct Guard {
    volatile sig_atomic_t armed = 0;
    dev_t device = 0;
    ino_t inode = 0;
    char path[kPathRoom] = {};
    char shown[kNameRoom] = {};
};

struct Created {
    bool used = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Guard guards[kGuardSlots];
Created created[kCreatedSlots];
size_t nextCreated = 0;
volatile sig_atomic_t childGroup = 0;
volatile sig_atomic_t childTerminal = -1;
char scratch[kPathRoom] = {};
volatile sig_atomic_t scratchSet = 0;

bool copyText(char* into, size_t room, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= room) return false;
    std::memcpy(into, text, length + 1);
    return true;
}

// Async-signal-safe from here to the namespace's end.

// The terminal back first, then SIGTERM to the tool's whole group and to every process handed
// to this program, SIGKILL after the grace; done once all of them are gone, so that nothing of
// the tool's writes a file after the clean-up. Processes handed over after the tool's own end
// (a descendant in a session of its own) are ended too.
void endToolGroup() {
    const pid_t group = childGroup;
    const int fd = childTerminal;
    if (group > 0 && fd >= 0) takeTerminalForeground(fd);
    endWithGrace(group > 0 ? -group : 0, Handed::AlsoHandedOver);
}

void endTool(SignalReport&) { endToolGroup(); }

// The line says what was removed; when nothing was, the exit status says it all.
void removeFiles(SignalReport& report) {
    if (scratchSet) unlink(scratch);
    bool named = false;
    for (Guard& guard : guards) {
        if (!guard.armed) continue;
        struct stat info {};
        // Only the very file this run created, not one put in its place since.
        if (stat(guard.path, &info) != 0 || info.st_dev != guard.device || info.st_ino != guard.inode) continue;
        if (unlink(guard.path) != 0) continue;
        report.add(named ? " and " : "zantex: interrupted; removed the incomplete ");
        report.add(guard.shown);
        named = true;
    }
    if (named) report.endLine();
}

}  // namespace

void interruptionInstall() {
    setCleanUp(CleanUpStep::EndTool, endTool);
    setCleanUp(CleanUpStep::RemoveFiles, removeFiles);
}

void interruptionSetChild(pid_t group) { childGroup = group; }

void interruptionEndToolLeftovers() {
    const InterruptionsHeld held;  // one clean-up at a time: a signal's waits for this one
    endToolGroup();
}

void interruptionSetChildTerminal(int fd) { childTerminal = fd; }

void interruptionNoteCreated(dev_t device, ino_t inode) {
    created[nextCreated] = {true, device, inode};
    nextCreated = (nextCreated + 1) % kCreatedSlots;
}

bool interruptionGuard(const char* path, dev_t device, ino_t inode, const char* shownName) {
    bool made = false;
    for (const Created& entry : created)
        if (entry.used && entry.device == device && entry.inode == inode) made = true;
    if (!made) return false;
    const InterruptionsHeld held;
    for (Guard& guard : guards) {
        if (guard.armed) continue;
        // A path longer than the room could not be removed safely: such a file is not guarded.
        if (!copyText(guard.path, sizeof guard.path, path)) return false;
        guard.device = device;
        guard.inode = inode;
        const size_t length = std::min(std::strlen(shownName), sizeof guard.shown - 1);
        std::memcpy(guard.shown, shownName, length);
        guard.shown[length] = '\0';
        guard.armed = 1;
        return true;
    }
    return false;
}

void interruptionUnguard(dev_t device, ino_t inode) {
    for (Guard& guard : guards)
        if (guard.armed && guard.device == device && guard.inode == inode) guard.armed = 0;
}

void interruptionSetScratch(const char* path) {
    const InterruptionsHeld held;
    scratchSet = 0;
    if (path != nullptr && copyText(scratch, sizeof scratch, path)) scratchSet = 1;
}

}  // namespace host
