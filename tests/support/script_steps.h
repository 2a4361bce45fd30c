// Steps of input scripts for whole-program tests: the machine they run on and clicks
// on the menu's buttons, a dialog's buttons and the animation menu's buttons.
#pragma once

#include <string>

namespace vx::testing {

constexpr const char* machine = "vga=16 mouse=3 cpu=586 mem=1024 xms=30000 handles=32";

// The n-th button of the menu (0: Start).
inline std::string menu(int n) { return "idle 30\nclick 80 " + std::to_string(36 * n + 17) + "\n"; }
// The button of a dialog whose top is at `top`.
inline std::string dialog(int top) { return "idle 30\nclick 200 " + std::to_string(top + 17) + "\n"; }
// The n-th button of the animation menu (0: Set start), opened first.
inline std::string animation(int n) {
    return menu(5) + "idle 30\nclick 240 " + std::to_string(180 + 36 * n + 17) + "\n";
}

}  // namespace vx::testing
