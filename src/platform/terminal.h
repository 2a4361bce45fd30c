// What a command-line program needs of its terminal and its process: whether standard
// error is a terminal, a clock for its progress line, and the signals that ask it to stop.
#pragma once

#include <atomic>

namespace vx::platform {

bool stderr_is_terminal();

// Seconds on a clock that only goes forward, from an arbitrary start.
double steady_seconds();

// From now on SIGINT, SIGTERM and SIGHUP raise the returned flag instead of ending the
// process, so that work in progress can stop cleanly.
const std::atomic<bool>& stop_on_signals();
// The first of those signals that came, 0 while none did.
int stop_signal();
// Lowers the flag and forgets the signal (the handlers stay).
void reset_stop_signals();

}  // namespace vx::platform
