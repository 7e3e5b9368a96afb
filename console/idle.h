// Host multitasker detection at start-up and the idle call of every waiting loop.
#pragma once
#include <cstdint>

#include "console/state.h"

// The calls the detection makes, in the form the host answers them.
enum class MtCall : uint8_t {
    DoubleDosCheck,   // INT 21h AH=E4h: AL, non-zero under DoubleDOS
    DesqviewDate,     // INT 21h AX=2B01h CX='DE' DX='SQ': AL, FFh when nobody answers
    TopViewVersion,   // INT 15h AX=1022h BX=0: BX, non-zero under a TopView host
    ShadowBuffer,     // INT 10h AH=FEh ES:DI=arg: the ES:DI returned
    Int15Vector,      // INT 21h AX=3515h
    PcMosVersions,    // INT 21h AX=3000h with BX=CX=DX=3000h, then AX=3099h: 1 when the AX differ
    PcMosIdleEntry,   // the segment:offset stored 18h bytes below the in-DOS flag
    WindowsEnhanced,  // INT 2Fh AX=1600h: AL
    Int2FVector,      // INT 21h AX=352Fh
};
using MtCallHandler = uint32_t (*)(MtCall call, uint32_t arg);

// The host's answers: this host has none of these interfaces, so every probe reports no one.
uint32_t hostMultitaskerCall(MtCall call, uint32_t arg);

// Probes the known hosts in order through hostMultitaskerCall; sets multitasker and idleEntry,
// may move screenBase to a shadow buffer and clear snowCheck.
void sysDetectMultitasker();
// The same detection through another set of answers.
void sysDetectMultitaskerWith(MtCallHandler call);
// Gives up the processor for a moment; returns promptly.
void sysIdle();
