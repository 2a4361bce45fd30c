// The main menu loop: from the end of the start to Quit. It polls the keyboard (the CD
// keys) and the mouse, runs the action of the button clicked, and redraws the main screen.
#pragma once

#include "platform/fixed_text.h"

namespace vx::screens {

struct MenuState {
    FixedText<8> SAVERES2{"640*480 "};  // RESO while the stored picture is shown
};
inline constinit MenuState menu_state{};
inline constinit FixedText<8>& SAVERES2 = menu_state.SAVERES2;

[[noreturn]] void MAIN_FRACTAL();

// One round of the loop: the keys, the mouse, and the action of a click.
void main_menu_round();

// The renderer leaves the picture's mode: back to the menu's 800*600 with the arrow.
void back_to_menu_mode();

// The CD keys' text on the status row.
void show_cd_state(bool toggled);

}  // namespace vx::screens
