/*
 * Queues typed keys in one deque, first in, first out, each cut to its low 8 bits.
 */
#include "kit/keys.h"

#include <algorithm>
#include <deque>

#include "kit/reset.h"

namespace vx::kit {

namespace {
std::deque<int> keys;
}

void push_key(int code) { keys.push_back(code & 0xFF); }
bool key_waiting() { return !keys.empty(); }
// Call only while key_waiting() is true: front() on an empty deque is undefined.
int pop_key() {
    const int code = keys.front();
    keys.pop_front();
    return code;
}
void clear_keys() { keys.clear(); }

void reset_keys() { keys.clear(); }

bool take_keys_through(int code) {
    const auto found = std::find(keys.begin(), keys.end(), code);
    if (found == keys.end()) return false;
    keys.erase(keys.begin(), found + 1);
    return true;
}

}  // namespace vx::kit
