// The kit's display state, shared by the platform's own files.
#pragma once

#include <array>
#include <cstdint>

#include "platform/backend.h"
#include "platform/types.h"

namespace vx::platform {

inline constexpr int max_width = 1024;
inline constexpr int max_height = 768;

struct Display {
    std::array<std::uint8_t, max_width * max_height> pixels{};  // rows of `width` bytes
    int width = 0;
    int height = 0;
    int mode = 3;  // the text mode until a graphics mode is set
    PaletteData palette{};
    bool blanked = false;
    bool frame_changed = false;    // something the user has not been shown yet
    bool pixels_drawn = false;     // a pixel drawn, a mode set or work done since the last input poll
    bool palette_changed = false;  // the palette changed since the last input poll
    std::int64_t presents_held_until = 0;  // nothing new is shown before this time (now_us), or 0
};
inline constinit Display display{};

inline void mark_drawn() {
    display.pixels_drawn = true;
    display.frame_changed = true;
}
// Busy, not waiting for the user, with nothing new to show: the next input poll does not
// rest the core, and a script does not take it for idle.
inline void mark_busy() { display.pixels_drawn = true; }
inline void mark_palette_changed() {
    display.palette_changed = true;
    display.frame_changed = true;
}

// The backend in force; headless until the program's start chooses another.
Backend& backend();
void use_backend(std::unique_ptr<Backend> chosen);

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

}  // namespace vx::platform
