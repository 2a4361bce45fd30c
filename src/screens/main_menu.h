// The main menu loop: from the end of the start to Quit. It polls the keyboard (the CD
// keys) and the mouse, runs the action of the button clicked, and redraws the main screen.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace vx::screens {

struct MenuState {
    FixedText<8> SAVERES2{"640*480 "};  // RESO while the stored picture is shown
    // Left-button presses so far when the menu screen last came back from a full-screen
    // display (the title, a picture, the about box): a press no newer than that began
    // there, and the buttons of the menu do not take it.
    std::uint32_t presses_before_menu = 0;
};
inline constinit MenuState menu_state{};
inline constinit FixedText<8>& SAVERES2 = menu_state.SAVERES2;

[[noreturn]] void MAIN_FRACTAL();

// One round of the loop: the keys, the mouse, and the action of a click.
void main_menu_round();

// The renderer leaves the picture's mode: back to the menu's 800*600 with the arrow.
void back_to_menu_mode();
// The menu screen is back from a full-screen display: a button still held from there
// presses nothing on it.
void menu_screen_shown();

// The CD keys' text on the status row.
void show_cd_state(bool toggled);

}  // namespace vx::screens
