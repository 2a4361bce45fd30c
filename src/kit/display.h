// The kit's display state, private to the kit: the layers above see the screen through
// kit/screen.h.
#pragma once

#include <array>
#include <cstdint>

#include "kit/backend.h"
#include "kit/screen.h"
#include "kit/types.h"

namespace vx::kit {

inline constexpr int max_width = 1024;
inline constexpr int max_height = 768;

struct Display {
    std::array<std::uint8_t, max_width * max_height> pixels{};  // rows of `width` bytes
    int width = 0;
    int height = 0;
    int mode = 3;  // the text mode until a graphics mode is set
    PaletteData palette{};
    bool blanked = false;
    bool frame_changed = false;            // something the user has not been shown yet
    bool pixels_drawn = false;             // a pixel drawn, a mode set or work done since the last input poll
    bool palette_changed = false;          // the palette changed since the last input poll
    std::int64_t presents_held_until = 0;  // nothing new is shown before this time (now_us), or 0
};
inline constinit Display display{};

// mark_drawn and mark_palette_changed, inline for the kit's own drawing.
inline void note_drawn() {
    display.pixels_drawn = true;
    display.frame_changed = true;
}
inline void note_palette_changed() {
    display.palette_changed = true;
    display.frame_changed = true;
}

}  // namespace vx::kit
