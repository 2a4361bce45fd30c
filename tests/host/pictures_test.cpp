// The kit's picture operations on files named by DOS names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/kit_fixture.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;

// The folder is reached in two ways: dir.dos gives the name handed to the kit, dir.path the host
// path used to prepare or inspect the same files.
class PicturesTest : public KitTest {
protected:
    TempDir dir;
};

TEST_F(PicturesTest, WrittenScreenReadsBackWithItsPixelsAndPalette) {
    // Palette parts run from 0 to 63: entry 255 gets red 255 / 4 = 63 and blue 0. Reading the file
    // back gives them times four, so 63 becomes 252.
    PaletteData palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i / 4), 3, static_cast<std::uint8_t>(63 - i / 4)};
    PALSET(palette, 0, 255);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) DRWPOINT(SET, (x / 7 + y) & 255, x, y);
    const std::string name = dir.dos("PIC.PCX");
    ASSERT_EQ(PCXMAKE(0, 0, MAXX, MAXY, name.c_str()), 1);

    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData read{};
    ASSERT_EQ(PCXGETINFO(name.c_str(), xsize, ysize, numcol, read), 1);
    EXPECT_EQ(xsize, 640);
    EXPECT_EQ(ysize, 480);
    EXPECT_EQ(numcol, 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(read[i].r, palette[i].r * 4) << i;  // the file holds 0..255

    // Clears the screen first, so the pixels checked below can only come from the file.
    FILLPAGE(0);
    ASSERT_EQ(PCXPUT(SET, 0, 0, name.c_str()), 1);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(GETPOINT(x, y), (x / 7 + y) & 255);
}

TEST_F(PicturesTest, PartOfTheScreenAndPictureDrawnClipped) {
    DRWFILLBOX(SET, 9, 0, 0, 639, 479);
    DRWFILLBOX(SET, 4, 10, 10, 19, 14);
    const std::string name = dir.dos("part.pcx");
    ASSERT_EQ(PCXMAKE(19, 14, 10, 10, name.c_str()), 1);  // corners in either order
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData read{};
    ASSERT_EQ(PCXGETINFO(name.c_str(), xsize, ysize, numcol, read), 1);
    EXPECT_EQ(xsize, 10);
    EXPECT_EQ(ysize, 5);
    FILLPAGE(0);
    ASSERT_EQ(PCXPUT(SET, 635, -2, name.c_str()), 1);
    // The 10 by 5 picture placed at 635, -2 keeps columns 635 to 639 and rows 0 to 2, which is 5 *
    // 3 pixels.
    EXPECT_EQ(count_colour(4), 5 * 3);
    EXPECT_EQ(GETPOINT(635, 0), 4);
    // Drawing the same pixels again at the same place with XOR gives 4 ^ 4 = 0, so the whole
    // screen is back to colour 0.
    ASSERT_EQ(PCXPUT(XOR, 635, -2, name.c_str()), 1);
    EXPECT_EQ(count_colour(0), 640 * 480);
    EXPECT_EQ(PCXMAKE(700, 500, 800, 600, name.c_str()), 0);  // nothing of it on the screen
}

TEST_F(PicturesTest, UnreadablePicturesDrawNothing) {
    const std::string name = dir.dos("bad.pcx");
    {
        std::ofstream out(dir.path / "bad.pcx", std::ios::binary);
        // 0x0A is the byte a PCX file starts with, and 200 bytes are more than its 128-byte
        // header, so neither a check of the first byte nor one of the length is enough to refuse
        // this.
        out << std::string(200, '\x0a');
    }
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData read{};
    EXPECT_EQ(PCXGETINFO(name.c_str(), xsize, ysize, numcol, read), 0);
    EXPECT_EQ(PCXPUT(SET, 0, 0, name.c_str()), 0);
    EXPECT_EQ(PCXGETINFO(dir.dos("missing.pcx").c_str(), xsize, ysize, numcol, read), 0);
    EXPECT_EQ(count_colour(0), 640 * 480);
}

TEST_F(PicturesTest, FailedWriteLeavesTheOldPictureAndNoLitter) {
    const std::string name = dir.dos("keep.pcx");
    DRWPOINT(SET, 1, 0, 0);
    ASSERT_EQ(PCXMAKE(0, 0, MAXX, MAXY, name.c_str()), 1);
    const auto size = std::filesystem::file_size(dir.path / "keep.pcx");
    EXPECT_EQ(PCXMAKE(0, 0, MAXX, MAXY, dir.dos("nowhere\\keep.pcx").c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.path / "keep.pcx"), size);
    // The iterator lists hidden entries too, so a temporary file left behind by either write would
    // make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

}  // namespace
}  // namespace vx::testing
