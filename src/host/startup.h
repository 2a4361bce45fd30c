// The host's start: the backend, the input script and the staged machine are chosen
// from the environment before the program draws anything.
#pragma once

#include <memory>

#include "kit/kit.h"

namespace vx::host {

// Makes the window's backend (the explorer's window library has it).
using MakeWindowBackend = std::unique_ptr<kit::Backend> (*)();

// Reads VORBELIX_VIDEO, VORBELIX_SCRIPT, VORBELIX_MACHINE and VORBELIX_AUDIO (the sound
// file). A malformed setting, or a sound file that cannot be written, is refused with a
// message on standard error and exit status 2.
void start_host(MakeWindowBackend make_window);

}  // namespace vx::host
