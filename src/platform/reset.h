// Back to the platform of a program that has just started: for tests, which run many
// programs' worth of work in one process.
#pragma once

namespace vx::platform {

// The headless backend with its clock at 0, the text mode, an empty keyboard, no input
// script, the pointer of a fresh start, an empty screen store, no staged machine, the
// speaker silent and no sound file written, no close handler and no exit under way.
void reset_platform();

// The pieces, one per file that holds state.
void reset_clock();
void reset_speaker();
void reset_input();
void reset_script();
void reset_screen_store();

}  // namespace vx::platform
