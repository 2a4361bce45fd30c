// Back to the platform of a program that has just started: for tests, which run many
// programs' worth of work in one process.
#pragma once

namespace vx::host {

// The kit as reset_kit leaves it (the headless backend, its clock at 0, ...), no input
// script, the pointer of a fresh start, an empty screen store, no staged machine, the
// speaker silent and no sound file written, no close handler and no exit under way.
void reset_host();

// The pieces, one per file that holds state.
void reset_speaker();
void reset_input();
void reset_script();

}  // namespace vx::host
