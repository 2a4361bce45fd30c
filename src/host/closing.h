// What the window's close button (or the end of the input script) does: by default the
// ordinary end of the program with status 0.
#pragma once

#include <functional>

namespace vx::host {

void set_close_handler(std::function<void()> handler);
void request_close();
// The program is ending: a close has nothing more to do.
void program_ending();
bool program_is_ending();

void reset_closing();

}  // namespace vx::host
