// What the full-screen mode's keyboard and idle call need from the terminal session.
#pragma once
#include <cstdint>

namespace host::session {

// Shows the emulated screen now / when the last showing is older than the coalescing interval.
void present();
void presentIfDue();
// A monotonic clock in milliseconds.
int64_t nowMs();

}  // namespace host::session
