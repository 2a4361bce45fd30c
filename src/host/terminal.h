// What a command-line program needs of its terminal: whether standard error is a
// terminal, and a clock for its progress line.
#pragma once

namespace vx::host {

bool stderr_is_terminal();

// Seconds on a clock that only goes forward, from an arbitrary start.
double steady_seconds();

}  // namespace vx::host
