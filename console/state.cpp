/*
 * Holds the one ConsoleState that all callers of consoleState() share.
 */
#include "console/state.h"

namespace {
ConsoleState state;
}

ConsoleState& consoleState() { return state; }
