#include "kit/font.h"

namespace vx::kit {

namespace {

constexpr std::uint8_t font_8x14_glyphs[256][14] = {
#include "font8x14.inc"
};

static_assert(sizeof font_8x14_glyphs[0] == font_height && font_width == 8,
              "font8x14.inc holds one byte per row of an 8-column cell");

// The generated file is a plain C initializer; copy it into arrays once, at compile time,
// so glyph() can hand out a reference to a whole row set.
constexpr auto make_glyph_table() {
    std::array<std::array<std::uint8_t, font_height>, 256> table{};
    for (int code = 0; code < 256; ++code) {
        for (int row = 0; row < font_height; ++row) {
            table[code][row] = font_8x14_glyphs[code][row];
        }
    }
    return table;
}

constexpr auto glyph_table = make_glyph_table();

}  // namespace

const std::array<std::uint8_t, font_height>& glyph(unsigned char code) { return glyph_table[code]; }

}  // namespace vx::kit
