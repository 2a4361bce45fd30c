// The kit's pointer: the mouse (or the input script) moves it, the kit draws it over
// the shown picture only, never into the framebuffer. Reading it is an input poll, which
// is the host's (MOUSESTATUS); here is what it knows.
#pragma once

#include <cstdint>

#include "kit/types.h"

namespace vx::kit {

void MOUSEENTER();  // mouse handling on; the pointer starts hidden
void MOUSEEXIT();   // mouse handling off
void MOUSESHOW();
void MOUSEHIDE();  // a flag, not a counter: one MOUSESHOW shows it again
void MOUSECURSORSET(const MouseCursor& cursor);
void MOUSECURSORDEFAULT();  // the arrow

// The presses of one button so far: how many, and when the last one began (the
// program's clock).
struct ButtonPress {
    std::uint32_t count = 0;
    std::int64_t at = 0;
};

// What the kit knows of the pointer.
struct PointerState {
    int x = 0;
    int y = 0;
    int buttons = 0;
    int pressed_since_read = 0;  // buttons that went down since the last read, even if up again
    ButtonPress presses[2]{};    // left, right
    bool entered = false;
    bool shown = false;
    MouseCursor cursor{};
};
inline constinit PointerState pointer_state{};

const MouseCursor& default_mouse_cursor();

// Moves the pointer, clamped to the current mode.
void place_pointer(int x, int y);
// The buttons held are now `buttons` (from the window or the input script).
void set_buttons(int buttons);
// The presses of the button with bit `button_bit` (1 left, 2 right).
ButtonPress last_press(int button_bit);
// Where the pointer is and the buttons held or pressed since the last read (a click
// shorter than the time between two reads still counts as a press).
void read_pointer(int& x, int& y, int& buttons);

}  // namespace vx::kit
