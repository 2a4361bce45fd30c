#include "host/input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/closing.h"
#include "host/keyboard.h"
#include "host/reset.h"
#include "host/script.h"
#include "host/signals.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

constexpr std::int64_t pump_interval_us = 4000;  // while drawing
constexpr std::int64_t idle_sleep_us = 1000;
// Nothing drawn for this long and the program waits for the user (see rest_idle).
constexpr std::int64_t waiting_after_us = 100000;
// The longest an idle poll in a window waits for the user: the program's own waits go by
// the clock between polls (a held button's repeat, a preview kept in view, a probe's end).
constexpr std::int64_t idle_wait_us = 10000;

std::int64_t last_pump = 0;
bool input_came = false;       // the user did something, seen by the last pump
std::int64_t idle_since = -1;  // the first of the idle polls in a row, or -1

// What the user does in the window. With an input script in force the script alone
// speaks for the keyboard and the pointer, so that a demonstration runs as written.
class KitInput final : public InputSink {
public:
    void key(int code) override {
        if (script_active()) return;
        push_key(code);
        input_came = true;
    }
    void pointer(int x, int y, int buttons) override {
        if (script_active()) return;
        place_pointer(x, y);
        set_buttons(buttons);
        input_came = true;
    }
    void close() override {
        input_came = true;
        request_close();
    }
};

KitInput kit_input;

// Nothing happened since the last poll, so the core rests: the idle millisecond where
// polls are counted (headless, the virtual clock and a script's steps go by them; a script
// in a window is paced as headless), and in a window until nothing has been drawn for
// waiting_after_us, since busy loops poll without drawing too (the walk of an animation's
// frame computed ahead; colour cycling between its steps). From then on the program waits
// for the user: a poll rests until the user does something, up to idle_wait_us, and not
// at all when it brought what the user did.
void rest_idle() {
    if (!backend().real_time() || script_active()) {
        sleep_us(idle_sleep_us);
        return;
    }
    const std::int64_t now = now_us();
    if (idle_since < 0) idle_since = now;
    if (now - idle_since < waiting_after_us)
        sleep_us(idle_sleep_us);
    else if (!input_came)
        backend().wait_input(idle_wait_us);
}

}  // namespace

void pump_input() {
    if (!program_is_ending()) end_if_stop_signal();
    input_came = false;
    backend().pump(kit_input);
    last_pump = now_us();
}

void input_poll() {
    if (!program_is_ending()) end_if_stop_signal();
    if (backend().real_time() && !script_active() && !backend().display_available()) {
        // Nobody could ever answer: no window, no script.
        std::fprintf(stderr, "vorbelix: no display could be opened (set VORBELIX_VIDEO=headless to run without one)\n");
        std::exit(1);
    }
    const auto [drawn, recoloured] = take_screen_activity();

    // While drawing, talk to the window system only every few milliseconds.
    if (!drawn || now_us() - last_pump >= pump_interval_us) pump_input();
    script_on_poll(drawn);

    if (drawn || recoloured) idle_since = -1;
    if (drawn) {
        refresh_display(false);
    } else if (recoloured) {
        // Colour cycling and other palette work step with the display's refresh.
        wait_refresh();
    } else {
        refresh_display(true);
        rest_idle();
    }
}

void reset_input() {
    reset_closing();
    set_event_pump(pump_input);
    last_pump = 0;
    input_came = false;
    idle_since = -1;
}

int kbhit() {
    input_poll();
    return key_waiting() ? 1 : 0;
}

int getch() {
    while (true) {
        input_poll();
        if (key_waiting()) return pop_key();
    }
}

bool take_escape() {
    input_poll();
    return take_keys_through(27);
}

}  // namespace vx::host
