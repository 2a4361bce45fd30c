#include "engine/colouring.h"

#include <cmath>
#include <cstdint>

#include "engine/image_params.h"
#include "platform/speaker.h"
#include "platform/video.h"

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

void SETPOINT() {
    if (MUSIC == 1) {
        if (const unsigned hertz = pixel_tone(K); hertz != 0) platform::sound(hertz);
    }
    COLOR = colour_index(K);
    platform::DRWPOINT(platform::SET, static_cast<int>(COLOR), XCORD, YCORD);
}

void SETPOINT2() {
    COLOR = preview_colour_index(K);
    platform::DRWPOINT(platform::SET, static_cast<int>(COLOR), XCORD, YCORD);
}

}  // namespace vx::engine
