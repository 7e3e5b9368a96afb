#include "console/idle.h"

#include "platform/platform.h"

namespace {

constexpr uint32_t kDesqviewNoAnswer = 0xFF;

// Answers of the Windows enhanced-mode check that mean no Windows in enhanced mode.
constexpr uint8_t kWindowsAbsent[] = {0x00, 0x80, 0x01, 0xFF};

bool windowsEnhanced(uint32_t al) {
    for (uint8_t absent : kWindowsAbsent)
        if ((al & 0xFF) == absent) return false;
    return true;
}

}  // namespace

uint32_t hostMultitaskerCall(MtCall call, uint32_t arg) {
    // This host has no DOS interrupt interfaces; every call gets the answer of a machine where
    // no host multitasker runs, so the detection finds none.
    switch (call) {
    case MtCall::DesqviewDate: return kDesqviewNoAnswer;
    case MtCall::ShadowBuffer: return arg;
    default: return 0;
    }
}

void sysDetectMultitasker() { sysDetectMultitaskerWith(hostMultitaskerCall); }

void sysDetectMultitaskerWith(MtCallHandler call) {
    ConsoleState& cs = consoleState();
    // The probes in order; the first that answers decides.
    if (!cs.skipDoubleDosProbe && (call(MtCall::DoubleDosCheck, 0) & 0xFF) != 0) {
        cs.multitasker = MtDoubleDos;
        return;
    }
    if ((call(MtCall::DesqviewDate, 0) & 0xFF) != kDesqviewNoAnswer ||
        (call(MtCall::TopViewVersion, 0) & 0xFFFF) != 0) {
        // The DESQview family keeps a shadow screen that needs no retrace waits.
        cs.multitasker = MtDesqview;
        cs.screenBase = call(MtCall::ShadowBuffer, cs.screenBase);
        cs.snowCheck = 0;
        cs.idleEntry = call(MtCall::Int15Vector, 0);
        return;
    }
    if (call(MtCall::PcMosVersions, 0) != 0) {
        cs.multitasker = MtPcMos;
        cs.idleEntry = call(MtCall::PcMosIdleEntry, 0);
        return;
    }
    if (windowsEnhanced(call(MtCall::WindowsEnhanced, 0))) {
        cs.multitasker = MtWindows;
        cs.idleEntry = call(MtCall::Int2FVector, 0);
    }
}

void sysIdle() {
    // Whatever the detection found, the processor is given up through the host's scheduler:
    // on this host the operating system itself is the multitasker, and its yield returns as soon
    // as input arrives or a few milliseconds have passed. Timed delays never come here.
    plat::multitasker().yield();
}
