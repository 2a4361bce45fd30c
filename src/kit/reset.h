// Back to the kit of a program that has just started: for tests, which run many
// programs' worth of work in one process.
#pragma once

namespace vx::kit {

// The headless backend with its clock at 0, the text mode, an empty screen and keyboard,
// the pointer of a fresh start, an empty screen store and no event pump of the host's.
void reset_kit();

// The pieces, one per file that holds state.
void reset_clock();
void reset_keys();
void reset_screen_store();

}  // namespace vx::kit
