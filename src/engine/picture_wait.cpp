#include "engine/picture_wait.h"

#include "engine/colour_cycling.h"
#include "engine/image_params.h"
#include "engine/palettes.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/view.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "kit/kit.h"

namespace vx::engine {

using namespace vx::kit;
using namespace vx::host;

namespace {

MouseCursor make_crosshair() {
    MouseCursor cursor;
    cursor.hotspotx = 7;
    cursor.hotspoty = 8;
    cursor.data.fill(255);
    const auto set = [&](int x, int y, std::uint8_t colour) { cursor.data[y * MouseCursor::width + x] = colour; };
    for (int y = 0; y <= 16; ++y) {
        set(6, y, 0);
        set(7, y, 1);
        set(8, y, 0);
    }
    for (int x = 0; x <= 15; ++x) {
        set(x, 7, 0);
        set(x, 8, 1);
        set(x, 9, 0);
    }
    set(7, 7, 1);  // the vertical bar runs through the edges of the horizontal one
    set(7, 9, 1);
    return cursor;
}

void choose_palette(int n) {
    PALE = palette_number(n);
    PALSET(PALE, 0, 255);
    PALETTE.assign(FILENAMES[n - 1].text, 13);
}

void act_on_key() {
    BOKSTAV = static_cast<signed char>(getch());
    if (BOKSTAV == 'f' || BOKSTAV == 'b') {
        const signed char key = BOKSTAV;
        if (CYCLETOGGLE == 0) {
            CYCLETOGGLE = 1;
            DIRECTION = key == 'f' ? 1 : -1;
            BOKSTAV = 0;  // so the test below does not see the key again
        }
        if (BOKSTAV == key && CYCLETOGGLE == 1) CYCLETOGGLE = 0;
    } else if (BOKSTAV >= '1' && BOKSTAV <= '9') {
        choose_palette(BOKSTAV - '0');
    } else if (BOKSTAV == '0') {
        choose_palette(10);
    }
}

}  // namespace

const MouseCursor BIGMOUSECURSOR = make_crosshair();

bool click_taken(int button_bit, int buttons) {
    if ((buttons & button_bit) == 0) return false;
    const int i = button_bit == 2 ? 1 : 0;
    const ButtonPress press = last_press(button_bit);
    const std::int64_t now = now_us();
    if (press.count != click_repeat.taken[i]) {
        // A new press: a click, even if it was already let go.
        click_repeat.taken[i] = press.count;
        click_repeat.taken_at[i] = now;
        return true;
    }
    // The same press, held on (often into the next picture's wait).
    if (now - press.at < REPEAT_DELAY_US || now - click_repeat.taken_at[i] < REPEAT_INTERVAL_US) return false;
    click_repeat.taken_at[i] = now;
    return true;
}

void wait_on_picture() {
    do {
        if (CYCLETOGGLE == 1) COLORCYCLE(DIRECTION);
        MOUSEPIC = 0;
        MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
        // Both are asked before either zooms: buttons down in one poll both count.
        const bool left = click_taken(1, MBUTS);
        const bool right = click_taken(2, MBUTS);
        if (left) {
            if (SWITCHSCR != 1) zoom_in_at_pointer();
            BOKSTAV = ' ';
            MOUSEPIC = 1;
        }
        if (right) {
            if (SWITCHSCR != 1) zoom_out_at_pointer();
            BOKSTAV = ' ';
            MOUSEPIC = 1;
        }
        if (kbhit() != 0) act_on_key();
    } while (BOKSTAV != ' ');
}

}  // namespace vx::engine
