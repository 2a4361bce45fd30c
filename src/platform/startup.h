// The platform's start: the backend, the input script and the staged machine are
// chosen from the environment before the program draws anything.
#pragma once

namespace vx::platform {

// Reads VORBELIX_VIDEO, VORBELIX_SCRIPT, VORBELIX_MACHINE and VORBELIX_AUDIO (the sound
// file). A malformed setting, or a sound file that cannot be written, is refused with a
// message on standard error and exit status 2.
void start_platform();

}  // namespace vx::platform
