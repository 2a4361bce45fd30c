// Steps of input scripts that drive the explorer's menus: a click on main-menu button n
// (0 Start ... 11 Quit), on a dialog choice at `top`, on animation-menu button n, and a
// confirmed Quit; each after the screen has settled.
#pragma once

#include <string>

namespace vx::testing {

inline constexpr const char* script_machine = "vga=16 mouse=3 cpu=586 mem=1024 xms=30000 handles=32";

inline std::string menu(int n) { return "idle 30\nclick 80 " + std::to_string(36 * n + 17) + "\n"; }
inline std::string dialog(int top) { return "idle 30\nclick 200 " + std::to_string(top + 17) + "\n"; }
inline std::string animation_button(int n) {
    return menu(5) + "idle 30\nclick 240 " + std::to_string(180 + 36 * n + 17) + "\n";
}
inline std::string quit() { return menu(11) + "idle 30\nkey y\nwait 1000000\n"; }

}  // namespace vx::testing
