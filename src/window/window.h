// The explorer's window: the program in an SDL2 window, with the speaker through its
// sound device. Only the explorer links it; the programs without a window never do.
#pragma once

#include <memory>

#include "kit/kit.h"

namespace vx::window {

std::unique_ptr<kit::Backend> make_window_backend();
// The version of the library behind the window (and so the pointer's driver).
void library_version(int& major, int& minor);

}  // namespace vx::window
