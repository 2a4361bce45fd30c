// What the machine has, found before any graphics mode is set, and the start stopped
// when a requirement is not met.
#pragma once

#include "engine/program_state.h"

namespace vx::app {

// What they find is kept in engine/program_state.h (MachineChecks), where the main menu
// reads it too.

// The name of a display chip number, or nullptr when it is not identified.
const char* chip_name(int chip);
// The name of a mouse type.
const char* mouse_type_name(int type);

// Every check, then (unless one failed or a report is wanted) the mode of `resolution`
// (320, 640, 800, 1024) and the ten palettes. Ends the program with status 1 on failure.
void INIT_GRAPHICS(int resolution);
// The arrow pointer, mouse handling on.
void INIT_MOUSE();

}  // namespace vx::app
