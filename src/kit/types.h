// The graphics kit's record types, shared by every layer of the program.
#pragma once

#include <array>
#include <cstdint>

namespace vx::kit {

// One palette entry; the display takes components 0..63, PCX files carry 0..255.
struct RGB {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

using PaletteData = std::array<RGB, 256>;

struct D2Point {
    int x = 0;
    int y = 0;
};

// A pointer image: 16 columns by 24 rows, byte 255 is transparent,
// any other byte a colour index of the palette in use.
struct MouseCursor {
    static constexpr int width = 16;
    static constexpr int height = 24;
    int hotspotx = 0;
    int hotspoty = 0;
    std::array<std::uint8_t, width * height> data{};
};

// Display chip number as the chip query reports it: 1..20 are known chips, 0 plain VGA.
using VGAChipset = int;

// A time stamp of whole seconds and milliseconds.
struct timeb {
    std::int32_t time = 0;
    std::uint16_t millitm = 0;
    std::int16_t timezone = 0;
    std::int16_t dstflag = 0;
};

// Pixel modes of the drawing operations.
inline constexpr int SET = 1;
inline constexpr int XOR = 2;

}  // namespace vx::kit
