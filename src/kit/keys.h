// The keyboard buffer: keys the user (or the input script) typed, in order, until the
// program reads them.
#pragma once

namespace vx::kit {

void push_key(int code);
bool key_waiting();
int pop_key();
void clear_keys();
// True when `code` is among the keys waiting: it and the keys before it are taken out,
// the others stay.
bool take_keys_through(int code);

}  // namespace vx::kit
