// Push buttons: a bevelled bar with a vertical gradient and a label, the table of the
// buttons on the current screen, and which of them the user clicked.
#pragma once

#include <array>

#include "kit/kit.h"

namespace vx::ui {

inline constexpr int MAX_BUTTONS = 30;
inline constexpr int NO_BUTTON = 255;

struct ButtonTable {
    std::array<int, MAX_BUTTONS> BUTTON_LB{};  // left edge x
    std::array<int, MAX_BUTTONS> BUTTON_RB{};  // right edge x
    std::array<int, MAX_BUTTONS> BUTTON_TB{};  // top edge y
    std::array<int, MAX_BUTTONS> BUTTON_BB{};  // bottom edge y
    int NR_OF_BUTTONS = 0;
    FixedText<18> BUTTON_TEXT{};  // the label of the next button
    int PRESSED = NO_BUTTON;      // the button clicked, from 0; 255 for none
};
inline constinit ButtonTable button_table{};
inline constinit std::array<int, MAX_BUTTONS>& BUTTON_LB = button_table.BUTTON_LB;
inline constinit std::array<int, MAX_BUTTONS>& BUTTON_RB = button_table.BUTTON_RB;
inline constinit std::array<int, MAX_BUTTONS>& BUTTON_TB = button_table.BUTTON_TB;
inline constinit std::array<int, MAX_BUTTONS>& BUTTON_BB = button_table.BUTTON_BB;
inline constinit int& NR_OF_BUTTONS = button_table.NR_OF_BUTTONS;
inline constinit FixedText<18>& BUTTON_TEXT = button_table.BUTTON_TEXT;
inline constinit int& PRESSED = button_table.PRESSED;

// The interface colours written into PCXPAL (the rest of it kept), then all 256 loaded.
void SET_BUTTON_PAL();
// A button with its top-left face corner at (button_x, button_y), labelled BUTTON_TEXT,
// appended to the table.
void MAKE_BUTTON(int button_x, int button_y, int button_width);
// After the caller saw the left button down: the button pressed and released over the
// same button, in PRESSED; returns once the button is up.
void CHECK_BUTTONS();

}  // namespace vx::ui
