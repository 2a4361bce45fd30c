/*
 * Runs the title screen against a scripted user and checks what was seen and what state is left
 * for the menu. The screen returns only after a key or click, so what it showed is caught by a
 * scripted shot into a PCX file. After the call the test switches to 640x480, draws that file back
 * and reads single pixels from it.
 */
#include <gtest/gtest.h>

#include "engine/program_state.h"
#include "host/atomic_file.h"
#include "kit/display.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"
#include "support/temp_dir.h"
#include "ui/title_picture.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;
using namespace vx::ui;

class TitlePictureTest : public KitTest {
protected:
    TempDir dir;
};

TEST_F(TitlePictureTest, ShowsThePictureWithItsPaletteThenTheMenuModeSwitchedOff) {
    std::vector<std::uint8_t> pixels(640 * 480);
    // 640 is no multiple of 251, so each row starts 138 further on than the one above (modulo
    // 251), and a picture shifted by a row or a column gives other values.
    for (int i = 0; i < 640 * 480; ++i) pixels[i] = static_cast<std::uint8_t>(i % 251);
    PaletteData palette{};
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i / 4), 10, 63};
    ASSERT_TRUE(write_file_atomically("vorbelix.pcx", encode_pcx(pixels.data(), 640, 480, 640, palette)));
    script("idle 5\nshot title.pcx\nkey a\nwait 1000000\n");
    LOAD_PICTURE(0, 0, 0, 0);
    EXPECT_EQ(PCXPAL, palette);  // read as 0..255 and divided by 4
    EXPECT_EQ(engine::BOKSTAV, 'k');
    EXPECT_EQ(kbhit(), 0);  // the key was taken
    EXPECT_EQ(MAXX, 799);
    EXPECT_TRUE(display.blanked);
    EXPECT_TRUE(pointer_state.entered);
    // What the user saw: the picture, faded in to its own colours.
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData shown{};
    ASSERT_EQ(PCXGETINFO("title.pcx", xsize, ysize, numcol, shown), 1);
    // The file holds components on the 0..255 scale: entry 100 has red 100 / 4 = 25 in the palette
    // and 100 in the shot.
    EXPECT_EQ(shown[100].r, palette[100].r * 4);
    RES640();
    PCXPUT(SET, 0, 0, "title.pcx");
    // (200 * 640 + 300) % 251 is 39.
    EXPECT_EQ(GETPOINT(300, 200), (200 * 640 + 300) % 251);
}

TEST_F(TitlePictureTest, MissingPictureBeepsForASecondShowsTheErrorAndWaitsForAClick) {
    RES640();
    script("idle 5\nshot error.pcx\nclick 5 5\nwait 1000000\n");
    LOAD_PICTURE(0, 0, 0, 0);
    ASSERT_EQ(record->tone_sequence(), (std::vector<unsigned>{800, 0}));
    EXPECT_EQ(record->tones[1].at - record->tones[0].at, 1000000);
    EXPECT_EQ(PCXPAL[0], (RGB{0, 0, 0}));
    EXPECT_EQ(PCXPAL[10], (RGB{63, 63, 63}));
    EXPECT_EQ(PCXPAL[5], (RGB{0, 0, 0}));
    EXPECT_EQ(engine::BOKSTAV, 'k');
    EXPECT_EQ(MAXX, 799);
    RES640();
    ASSERT_EQ(PCXPUT(SET, 0, 0, "error.pcx"), 1);
    // White text on black round (640/2 - 112, 480/2 - 10), nothing elsewhere.
    int text = 0;
    // The line of text is 29 characters of 8 pixels, so it may touch x 208..439 and y 230..243.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int c = GETPOINT(x, y);
            const bool in_line = x >= 208 && x < 208 + 29 * 8 && y >= 230 && y < 244;
            ASSERT_TRUE(c == 0 || (c == 10 && in_line)) << x << "," << y;
            text += c == 10;
        }
    // The loop alone would also accept an entirely black screen, so some white must have been
    // counted.
    EXPECT_GT(text, 100);
}

TEST_F(TitlePictureTest, AnUnreadablePictureCountsAsMissing) {
    {
        // Closing the file flushes the text to disk before LOAD_PICTURE looks for it.
        std::FILE* f = std::fopen("vorbelix.pcx", "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    RES640();
    script("idle 5\nkey space\nwait 1000000\n");
    LOAD_PICTURE(0, 0, 0, 0);
    EXPECT_EQ(PCXPAL[10], (RGB{63, 63, 63}));
    EXPECT_EQ(PCXPAL[11], (RGB{0, 0, 0}));
}

}  // namespace
}  // namespace vx::testing
