// Input polls: every key test, key read and pointer read passes through here, so
// the window stays alive, the input script advances and an idle program sleeps.
#pragma once

#include <functional>

namespace vx::platform {

// One input poll: a key test, a key read or a pointer read.
void input_poll();

// Lets the backend hand over what the user did, without counting as a poll.
void pump_events();

// The keyboard buffer.
void push_key(int code);
bool key_waiting();
int pop_key();
void clear_keys();

// What the window's close button (or the end of the input script) does:
// by default the ordinary end of the program with status 0.
void set_close_handler(std::function<void()> handler);
void request_close();

}  // namespace vx::platform
