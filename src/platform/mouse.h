// The kit's pointer: the mouse (or the input script) moves it, the kit draws it
// over the shown picture only, never into the framebuffer.
#pragma once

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

// What the kit knows of the pointer.
struct PointerState {
    int x = 0;
    int y = 0;
    int buttons = 0;
    int pressed_since_read = 0;  // buttons that went down since the last read, even if up again
    bool entered = false;
    bool shown = false;
    MouseCursor cursor{};
};
inline constinit PointerState pointer_state{};

const MouseCursor& default_mouse_cursor();

// Moves the pointer, clamped to the current mode.
void place_pointer(int x, int y);

}  // namespace vx::platform
