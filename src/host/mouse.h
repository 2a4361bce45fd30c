// Reading the mouse: an input poll, and what the machine says of its driver. What the
// kit knows of the pointer, and how it is drawn, is the kit's (kit/pointer.h).
#pragma once

namespace vx::host {

// Position in pixels of the mode; bit 0 of buttons is the left button, bit 1 the right.
void MOUSESTATUS(int& x, int& y, int& buttons);
int WHICHMOUSE();  // buttons, 0 for no mouse
void MOUSEINFO(int& major, int& minor, int& type, int& irq);

}  // namespace vx::host
