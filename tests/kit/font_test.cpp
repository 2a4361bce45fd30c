#include "kit/kit.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace vx::kit {
namespace {

using Picture = std::array<std::string, font_height>;

Picture render(unsigned char code) {
    Picture picture;
    const auto& rows = glyph(code);
    for (int row = 0; row < font_height; ++row) {
        for (int column = 0; column < font_width; ++column) {
            picture[row] += (rows[row] & (0x80 >> column)) ? '#' : '.';
        }
    }
    return picture;
}

struct PictureCase {
    unsigned char code;
    Picture picture;
};

// Drawn by hand from the font's BDF bitmaps: the glyphs fill the whole cell, so
// BDF row i is cell row i.
const PictureCase picture_cases[] = {
    {'A',
     {"........", "........", "..####..", ".#....#.", ".#....#.", ".#....#.", ".#....#.", ".######.", ".#....#.",
      ".#....#.", ".#....#.", ".#....#.", "........", "........"}},
    // The descender reaches the cell's last row.
    {'g',
     {"........", "........", "........", "........", "........", "..#####.", ".#....#.", ".#....#.", ".#....#.",
      ".#....#.", ".#....#.", "..#####.", "......#.", "..####.."}},
    {'_',
     {"........", "........", "........", "........", "........", "........", "........", "........", "........",
      "........", "........", "........", ".######.", "........"}},
    {1,
     {"........", "........", ".#####..", "#.....#.", "#.#.#.#.", "#.....#.", "#.....#.", "#.###.#.", "#..#..#.",
      "#.....#.", "#.....#.", ".#####..", "........", "........"}},
};

TEST(Font, GlyphsMatchTheFontsBitmaps) {
    for (const auto& c : picture_cases) {
        EXPECT_EQ(render(c.code), c.picture) << "code " << int(c.code);
    }
}

TEST(Font, BlankCells) {
    // 7 and 14 are not in the source font and must come out blank, not as garbage.
    for (unsigned char code : {32, 255, 7, 14}) {
        for (std::uint8_t row : glyph(code)) {
            EXPECT_EQ(row, 0) << "code " << int(code);
        }
    }
}

TEST(Font, FullBlockFillsTheCell) {
    for (std::uint8_t row : glyph(219)) {
        EXPECT_EQ(row, 0xFF);
    }
}

TEST(Font, LettersAndDigitsLeaveTheRightColumnForSpacing) {
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char ch : characters) {
        std::uint8_t all = 0;
        for (std::uint8_t row : glyph(static_cast<unsigned char>(ch))) {
            all |= row;
        }
        EXPECT_EQ(all & 0x01, 0) << ch;
        EXPECT_NE(all & 0xF0, 0) << ch << " has no pixel in the left half";
        EXPECT_NE(all & 0x0F, 0) << ch << " has no pixel in the right half";
    }
}

}  // namespace
}  // namespace vx::kit
