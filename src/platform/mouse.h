// The kit's pointer: the mouse (or the input script) moves it, the kit draws it
// over the shown picture only, never into the framebuffer.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace vx::platform {

void MOUSEENTER();  // mouse handling on; the pointer starts hidden
void MOUSEEXIT();   // mouse handling off
void MOUSESHOW();
void MOUSEHIDE();   // a flag, not a counter: one MOUSESHOW shows it again
// Position in pixels of the mode; bit 0 of buttons is the left button, bit 1 the right.
void MOUSESTATUS(int& x, int& y, int& buttons);
void MOUSECURSORSET(const MouseCursor& cursor);
void MOUSECURSORDEFAULT();  // the arrow
int WHICHMOUSE();           // buttons, 0 for no mouse
void MOUSEINFO(int& major, int& minor, int& type, int& irq);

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

}  // namespace vx::platform
