// The kit's built-in text font: 8x14 cells in code page 437 order.
#pragma once

#include <array>
#include <cstdint>

namespace vx::kit {

inline constexpr int font_width = 8;
inline constexpr int font_height = 14;

// Rows of the glyph for a code-page character, top row first; bit 7 is the leftmost column.
const std::array<std::uint8_t, font_height>& glyph(unsigned char code);

}  // namespace vx::kit
