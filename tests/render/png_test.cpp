// Our PNG pictures: 8-bit indexed with the palette times 4 and the location text, read
// back whole; damaged or foreign files are refused.
#include "render/png.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::render {
namespace {

// Encodes a small patterned picture, decodes the bytes again and compares size, indexes, palette
// and text. The same sample then serves as the good file from which the damaged ones are cut or
// altered. Encoding reports failure by an empty string and decoding by false, so no test here
// expects an exception. The palette goes in with components of 0 to 63 and comes back as 8-bit
// values.
struct Sample {
    int width = 37;
    int height = 23;
    std::vector<std::uint8_t> indexes;
    kit::PaletteData palette{};
    Sample() {
        // The multiplied and shifted counters, cut to a byte, vary along rows and between them, so
        // swapped rows or a wrong row length would show in the comparison.
        for (int i = 0; i < width * height; ++i) indexes.push_back(static_cast<std::uint8_t>((i * 31) ^ (i / 7)));
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 3) & 63),
                          static_cast<std::uint8_t>(63 - (i & 63))};
    }
};

TEST(Png, IndexesPaletteAndTextComeBack) {
    const Sample sample;
    // The second text holds a two-byte UTF-8 letter, which makes the encoder choose the other kind
    // of text chunk.
    for (const std::string text : {"formula = 'Mandelbrot'\np = 0.5\n", "palette = 'palettes/f\xC3\xBCr.map'\n"}) {
        const std::string bytes = encode_png(sample.indexes.data(), sample.width, sample.height, sample.palette, text);
        ASSERT_FALSE(bytes.empty());
        DecodedPng png;
        ASSERT_TRUE(decode_png(bytes, png));
        EXPECT_EQ(png.width, sample.width);
        EXPECT_EQ(png.height, sample.height);
        EXPECT_EQ(png.indexes, sample.indexes);
        for (int i = 0; i < 256; ++i) {
            // Decoded components are the stored ones: 63 in the sample comes back as 252, not as
            // 63 or 255.
            EXPECT_EQ(png.palette[i].r, sample.palette[i].r * 4);
            EXPECT_EQ(png.palette[i].g, sample.palette[i].g * 4);
            EXPECT_EQ(png.palette[i].b, sample.palette[i].b * 4);
        }
        ASSERT_TRUE(png.text.has_value());
        EXPECT_EQ(*png.text, text);
        // tEXt holds Latin-1 only: a UTF-8 text goes into iTXt.
        const bool ascii = text.find('\xC3') == std::string::npos;
        // In a PNG the chunk's type is followed at once by its data, which for text starts with
        // the keyword, so one search checks both.
        EXPECT_EQ(bytes.find(ascii ? "tEXtvorbelix" : "iTXtvorbelix") != std::string::npos, true);
    }
}

TEST(Png, DamagedOrForeignFilesAreRefused) {
    const Sample sample;
    const std::string good =
        encode_png(sample.indexes.data(), sample.width, sample.height, sample.palette, "x = 1.0\n");
    DecodedPng png;
    ASSERT_TRUE(decode_png(good, png));
    // Losing a single byte already cuts the checksum of the closing chunk; the first 8 bytes alone
    // are just the PNG signature.
    EXPECT_FALSE(decode_png(good.substr(0, good.size() - 1), png));
    EXPECT_FALSE(decode_png(good.substr(0, good.size() / 2), png));
    EXPECT_FALSE(decode_png(good.substr(0, 8), png));
    EXPECT_FALSE(decode_png(std::string(), png));
    std::string flipped = good;
    // One changed bit no longer agrees with the chunk's checksum.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);  // inside the image data
    EXPECT_FALSE(decode_png(flipped, png));
    // No pixels or a width of 0 gives an empty result, which callers must test before they write a
    // file.
    EXPECT_TRUE(encode_png(nullptr, 4, 4, sample.palette, "").empty());
    EXPECT_TRUE(encode_png(sample.indexes.data(), 0, 4, sample.palette, "").empty());
}

}  // namespace
}  // namespace vx::render
