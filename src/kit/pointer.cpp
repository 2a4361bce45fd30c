/*
 * Tracks the pointer's place, buttons, visibility and cursor in the shared pointer_state. Input
 * arrives through place_pointer and set_buttons, and read_pointer hands it on. Changes that can
 * alter the shown picture set display.frame_changed, but only while the pointer is both entered
 * and shown.
 */
#include "kit/pointer.h"

#include <algorithm>

#include "kit/clock.h"
#include "kit/display.h"

namespace vx::kit {

namespace {

// Our arrow: a black outline round a white body (entries 0 and 15 of the palettes the
// program shows), 11 pixels wide and 17 high, the tip at the hot spot.
constexpr const char* arrow_rows[MouseCursor::height] = {
    "X...............", "XX..............", "XWX.............", "XWWX............", "XWWWX...........",
    "XWWWWX..........", "XWWWWWX.........", "XWWWWWWX........", "XWWWWWWWX.......", "XWWWWWWWWX......",
    "XWWWWWWWWWX.....", "XWWWWWWXXXXX....", "XWWWXWWX........", "XWWXXWWX........", "XWX..XWWX.......",
    "XX...XWWX.......", "X.....XWWX......", "......XWWX......", ".......XX.......", "................",
    "................", "................", "................", "................"};

MouseCursor make_arrow() {
    MouseCursor arrow;
    for (int y = 0; y < MouseCursor::height; ++y) {
        for (int x = 0; x < MouseCursor::width; ++x) {
            const char c = arrow_rows[y][x];
            arrow.data[y * MouseCursor::width + x] = c == 'X' ? 0 : c == 'W' ? 15 : 255;
        }
    }
    return arrow;
}

void pointer_changed() {
    if (pointer_state.entered && pointer_state.shown) display.frame_changed = true;
}

}  // namespace

const MouseCursor& default_mouse_cursor() {
    static const MouseCursor arrow = make_arrow();
    return arrow;
}

void place_pointer(int x, int y) {
    // The inner max keeps the upper bound at 0 or more when the display has no size yet, since
    // std::clamp needs low <= high.
    const int nx = std::clamp(x, 0, std::max(display.width - 1, 0));
    const int ny = std::clamp(y, 0, std::max(display.height - 1, 0));
    if (nx == pointer_state.x && ny == pointer_state.y) return;
    pointer_state.x = nx;
    pointer_state.y = ny;
    pointer_changed();
}

void set_buttons(int buttons) {
    // Only bits going from up to down count: with 1 held and 3 arriving, pressed is 2, so a held
    // button is not counted again.
    const int pressed = buttons & ~pointer_state.buttons;
    pointer_state.pressed_since_read |= pressed;
    for (int i = 0; i < 2; ++i) {
        if ((pressed & (1 << i)) == 0) continue;
        ++pointer_state.presses[i].count;
        pointer_state.presses[i].at = now_us();
    }
    pointer_state.buttons = buttons;
}

ButtonPress last_press(int button_bit) { return pointer_state.presses[button_bit == 2 ? 1 : 0]; }

void read_pointer(int& x, int& y, int& buttons) {
    x = pointer_state.x;
    y = pointer_state.y;
    buttons = pointer_state.buttons | pointer_state.pressed_since_read;
    // A click already released is thus reported by one read only, while a held button stays
    // visible through `buttons`.
    pointer_state.pressed_since_read = 0;
}

void MOUSEENTER() {
    pointer_state.entered = true;
    pointer_state.shown = false;
}

void MOUSEEXIT() {
    // Must come before the flag is cleared, because pointer_changed() does nothing once `entered`
    // is false and the arrow would stay in the picture.
    pointer_changed();
    pointer_state.entered = false;
}

void MOUSESHOW() {
    pointer_state.shown = true;
    pointer_changed();
}

void MOUSEHIDE() {
    // Same order as in MOUSEEXIT: the redraw is requested while `shown` still holds.
    pointer_changed();
    pointer_state.shown = false;
}

void MOUSECURSORSET(const MouseCursor& cursor) {
    pointer_state.cursor = cursor;
    pointer_changed();
}

void MOUSECURSORDEFAULT() { MOUSECURSORSET(default_mouse_cursor()); }

}  // namespace vx::kit
