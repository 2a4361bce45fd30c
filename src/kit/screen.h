// The screen as the layers above the kit see it: its pixels in and out by rows (the
// renderer's workers compute them elsewhere, pictures come from files, frames go to
// them), what has changed on it, and when it is shown.
#pragma once

#include <cstdint>

#include "kit/types.h"

namespace vx::kit {

int screen_width();
int screen_height();
// The current mode's pixels, rows of screen_width() bytes packed.
const std::uint8_t* screen_pixels();
const PaletteData& screen_palette();

// `count` pixels from (x, y) on, every `step`-th one (1: side by side; 2: a pass of an
// interlaced picture, the pixels between left as they are), clipped to the row.
void put_screen_pixels(int x, int y, int step, const std::uint8_t* values, int count);
// The whole screen of the current mode, rows packed.
void put_screen(const std::uint8_t* pixels);

// Something was drawn (the window shows it at the next refresh).
void mark_drawn();
// Busy, not waiting for the user, with nothing new to show: the next input poll does not
// rest the core, and a script does not take it for idle.
void mark_busy();
void mark_palette_changed();

// What happened on the screen since the last call: pixels drawn (or work done) and the
// palette changed. The host's input poll asks, to know whether the user is waited for.
struct ScreenActivity {
    bool drawn = false;
    bool recoloured = false;
};
ScreenActivity take_screen_activity();

// Shows the frame when something changed: at once when `waiting`, else at most
// at the display's refresh rate.
void refresh_display(bool waiting);
// The refreshes of the display the program was made for, a second.
inline constexpr int retrace_hz = 70;
// Waits until the next display refresh (about 1/70 s) and shows the frame;
// returns at once on a backend without real time.
void wait_refresh();
// Sleeps about `ms` milliseconds while keeping the window alive.
void sleep_responsive(int ms);

// Shows nothing new for `us` microseconds at most, or until release_presents(): the
// window keeps what it shows while the screen is made over (a frame computed ahead is put
// on the cleared screen whole).
void hold_presents(std::int64_t us);
void release_presents();
// When the hold ends (the program's clock), or 0 when nothing is held.
std::int64_t presents_held_until();

}  // namespace vx::kit
