#include "engine/colouring.h"

#include <cmath>
#include <cstdint>

#include "engine/image_params.h"
#include "host/clock.h"
#include "host/speaker.h"
#include "kit/kit.h"

namespace vx::engine {

int colour_index(double k) {
    double colour = k;
    const double i = std::trunc(colour / 255.0);
    colour = colour - i * 255;
    // Only points that never escaped get colour 0.
    if (colour == 0 && k != 0) colour = 1;
    return static_cast<int>(colour);
}

int preview_colour_index(double k) {
    double colour = k;
    const double i = std::trunc(colour / 16.0);
    colour = colour - i * 16 + 9.0;
    return static_cast<int>(colour);
}

unsigned pixel_tone(double k) {
    const double product = std::trunc(k * 100.0);
    const auto hertz = static_cast<std::uint16_t>(static_cast<std::uint64_t>(product) & 0xFFFF);
    return hertz > 18 ? hertz : 0;
}

namespace {

// The pixel's share of the sound, then the drawing waits while it runs ahead.
void sound_pixel() {
    const std::int64_t now = kit::now_us();
    // A pause (the menu, a slow pixel) starts the pace afresh from now.
    if (pixel_sound.next_at < now) pixel_sound.next_at = now;
    if (const unsigned hertz = pixel_tone(K); hertz != 0) host::sound_at(hertz, pixel_sound.next_at);
    pixel_sound.next_at += PIXEL_SOUND_US;
    const std::int64_t ahead = pixel_sound.next_at - now;
    if (ahead > PIXEL_SOUND_AHEAD_US) kit::sleep_us(ahead - PIXEL_SOUND_AHEAD_US / 2);
}

}  // namespace

void SETPOINT() {
    if (MUSIC == 1) sound_pixel();
    COLOR = colour_index(K);
    kit::DRWPOINT(kit::SET, static_cast<int>(COLOR), XCORD, YCORD);
}

void SETPOINT2() {
    COLOR = preview_colour_index(K);
    kit::DRWPOINT(kit::SET, static_cast<int>(COLOR), XCORD, YCORD);
}

}  // namespace vx::engine
