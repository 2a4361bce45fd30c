// The input script: the keyboard and the pointer fed from a text file, one step a line,
// so that tests and demonstrations drive the program like a user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::host {

struct ScriptStep {
    enum class Kind { keys, move, press, release, wait, idle, shot };
    Kind kind = Kind::keys;
    int line = 0;
    std::vector<int> keys;  // keys
    int x = 0;              // move
    int y = 0;
    int buttons = 0;   // press
    long count = 0;    // wait, idle
    std::string path;  // shot
};

// Parses a whole script. On a malformed line returns false with `error` naming the line.
bool parse_script(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

// Runs `steps` as the program polls for input from now on (replacing any script in force).
void run_script(std::vector<ScriptStep> steps);
bool script_active();

// Called by the input polls.
void script_on_poll(bool drawn_since_last_poll);
void script_on_pointer_read();

}  // namespace vx::host
