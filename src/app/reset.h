// Everything back to the start of a fresh program: for tests, which run many programs'
// worth of work in one process.
#pragma once

namespace vx::app {

// Every state cluster of every layer at its starting value, the platform as a new
// program finds it (headless backend, empty keyboard, no script, empty screen store, no
// staged machine, no exit under way), no CD driver chosen, the fast pixel path.
void reset_program();

}  // namespace vx::app
