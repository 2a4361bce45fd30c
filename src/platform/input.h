// Input polls: every key test, key read and pointer read passes through here, so
// the window stays alive, the input script advances and an idle program sleeps.
#pragma once

#include <functional>

namespace vx::platform {

enum class Poll { key_test, key_read, pointer_read };

void input_poll(Poll kind);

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
// The program is ending: from now on the close button has nothing more to do.
void ignore_close_requests();

}  // namespace vx::platform
