/*
 * Draws push buttons, records their faces in a table in drawing order, and finds the one a click
 * belongs to. The label goes into BUTTON_TEXT before MAKE_BUTTON is called, and CHECK_BUTTONS
 * later leaves the table index in PRESSED. The mouse position and button state are shared globals,
 * overwritten by each reading.
 */
#include "ui/buttons.h"

#include "engine/program_state.h"
#include "host/mouse.h"
#include "kit/kit.h"
#include "ui/title_picture.h"

namespace vx::ui {

using namespace vx::kit;
using namespace vx::host;
using engine::MBUTS;
using engine::MOUSE_X;
using engine::MOUSE_Y;

namespace {

// The edges themselves are outside: a button at (0, 36) of width 160 takes x 1..159 and y 37..69.
bool inside(int n) {
    return BUTTON_LB[n] < MOUSE_X && MOUSE_X < BUTTON_RB[n] && BUTTON_TB[n] < MOUSE_Y && MOUSE_Y < BUTTON_BB[n];
}

void wait_for_release() {
    do {
        MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
    } while ((MBUTS & 1) != 0);
}

}  // namespace

void SET_BUTTON_PAL() {
    const auto grey = [](int v) {
        return RGB{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
    };
    PCXPAL[0] = grey(0);
    PCXPAL[5] = grey(40);
    PCXPAL[8] = grey(0);
    PCXPAL[9] = grey(0);
    for (int entry = 10; entry <= 25; ++entry) PCXPAL[entry] = grey(63 - 4 * (entry - 10));
    // Must follow the ramp, which gives entry 15 the value 63 - 4 * 5 = 43.
    PCXPAL[15] = grey(63);
    PCXPAL[26] = grey(0);
    // The labels: the face entries under a label, exclusive-or 44, land in 212..223.
    for (int entry = 210; entry <= 224; ++entry) PCXPAL[entry] = {40, 50, 60};
    PCXPAL[225] = grey(0);
    PCXPAL[235] = {1, 3, 8};
    for (int k = 0; k <= 16; ++k)
        PCXPAL[236 + k] = {static_cast<std::uint8_t>(7 + k / 2), static_cast<std::uint8_t>(15 + k),
                           static_cast<std::uint8_t>(22 + (3 * k + 1) / 2)};
    PCXPAL[253] = {19, 37, 47};
    PCXPAL[254] = {6, 13, 18};
    PCXPAL[255] = grey(63);
    PALSET(PCXPAL, 0, 255);
}

void MAKE_BUTTON(int button_x, int button_y, int button_width) {
    const int x = button_x, y = button_y, w = button_width;
    DRWFILLBOX(SET, 225, x - 2, y - 2, x + w + 2, y + 36);
    for (int k = 0; k <= 16; ++k) {
        DRWLINE(SET, 236 + k, x, y + 2 * k, x + w, y + 2 * k);
        DRWLINE(SET, 236 + k, x, y + 2 * k + 1, x + w, y + 2 * k + 1);
    }
    DRWBOX(SET, 254, x + 3, y + 2, x + w - 2, y + 31);
    DRWBOX(SET, 253, x + 2, y + 3, x + w - 3, y + 32);
    // At y + 12 the face is entry 242, and 242 ^ 44 = 222 is one of the label entries 210..224, so
    // the text shows in one colour across the gradient.
    DRWSTRING(XOR, 44, 0, BUTTON_TEXT.c_str(), x + 10, y + 12);
    const int n = NR_OF_BUTTONS;
    if (n >= MAX_BUTTONS) return;  // drawn, but the table is full: no screen makes that many
    BUTTON_LB[n] = x;
    BUTTON_RB[n] = x + w;
    BUTTON_TB[n] = y;
    BUTTON_BB[n] = y + 34;
    NR_OF_BUTTONS = n + 1;
}

void CHECK_BUTTONS() {
    PRESSED = NO_BUTTON;
    for (int n = 0;;) {
        // A fresh reading for every button.
        MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
        if (inside(n)) {
            // The wait leaves the position of the release in MOUSE_X and MOUSE_Y, so the second
            // test drops a press that was dragged off the button.
            wait_for_release();
            if (inside(n)) PRESSED = n;
            break;
        }
        if (n + 1 >= NR_OF_BUTTONS) break;
        ++n;
    }
    // A press beside the buttons can arrive here still held.
    wait_for_release();
}

}  // namespace vx::ui
