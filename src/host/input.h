// Input polls: every key test, key read and pointer read passes through here, so
// the window stays alive, the input script advances and an idle program sleeps.
#pragma once

namespace vx::host {

// One input poll: a key test, a key read or a pointer read.
void input_poll();

// Lets the backend hand over what the user did, without counting as a poll (the kit's
// waits pump through it too).
void pump_input();

}  // namespace vx::host
