// From an iteration count to a pixel: 255 colours (and the pixel tone) for full
// pictures, a band of 16 greys for the preview.
#pragma once

#include <cstdint>

namespace vx::engine {

int colour_index(double k);          // 0 for the cap, else k mod 255 with 1 for 0
int preview_colour_index(double k);  // (k mod 16) + 9
// The tone of a pixel: K x 100 Hz in 16 bits; 0 when it would be 18 Hz or less (no change).
unsigned pixel_tone(double k);

// With the pixel sound on, pictures are drawn at the pace of their sound: every pixel
// sounds its tone for this long (a 640*480 picture about nine seconds), ahead of the
// clock by at most PIXEL_SOUND_AHEAD_US; a picture slower than that keeps its own pace.
inline constexpr std::int64_t PIXEL_SOUND_US = 30;
inline constexpr std::int64_t PIXEL_SOUND_AHEAD_US = 2000;
struct PixelSound {
    std::int64_t next_at = 0;  // when the next pixel's tone begins, on the program's clock
};
inline constinit PixelSound pixel_sound{};

void SETPOINT();   // K at (XCORD, YCORD), with the tone when MUSIC is 1
void SETPOINT2();  // K at (XCORD, YCORD) in the preview's greys

}  // namespace vx::engine
