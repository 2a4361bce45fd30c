/*
 * Pins how a point's count K becomes a colour number and a speaker tone, first through the
 * conversion functions alone, then through SETPOINT and SETPOINT2 working on shared globals.
 */
#include <gtest/gtest.h>

#include "engine/colouring.h"
#include "engine/image_params.h"
#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

TEST(Colouring, CountsToColours) {
    // The values fit k mod 255 with a remainder of 0 raised to 1, so 510 gives 1 and colour 0 is
    // left to a count of 0.
    const std::pair<double, int> full[] = {{0, 0},   {1, 1},   {254, 254}, {255, 1},
                                           {256, 1}, {257, 2}, {510, 1},   {40035, 1}};
    for (const auto& [k, colour] : full) EXPECT_EQ(colour_index(k), colour) << k;
    // These fit k mod 16 plus 9: 31 gives 15 + 9 = 24.
    const std::pair<double, int> preview[] = {{0, 9}, {7, 16}, {16, 9}, {31, 24}};
    for (const auto& [k, colour] : preview) EXPECT_EQ(preview_colour_index(k), colour) << k;
}

TEST(Colouring, PixelTones) {
    // The tone is 100 * k wrapped at 65536: 656 gives 65600, which leaves 64.
    const std::pair<double, unsigned> tones[] = {{1, 100}, {5, 500}, {656, 64}, {0, 0}, {655.36, 0}};
    for (const auto& [k, hertz] : tones) EXPECT_EQ(pixel_tone(k), hertz) << k;
}

using ColouringDraw = KitTest;

TEST_F(ColouringDraw, SetpointDrawsAndSoundsOnlyWithMusicOn) {
    image_params = ImageParams{};
    XCORD = 3;
    YCORD = 4;
    K = 257;
    SETPOINT();
    EXPECT_EQ(kit::GETPOINT(3, 4), 2);
    EXPECT_EQ(COLOR, 2);
    EXPECT_EQ(host::speaker_frequency(), 0U);
    for (const int music : {2, -1}) {
        MUSIC = music;
        SETPOINT();
        EXPECT_EQ(host::speaker_frequency(), 0U) << music;
    }
    MUSIC = 1;
    K = 5;
    SETPOINT();
    EXPECT_EQ(host::speaker_frequency(), 500U);
    K = 0;
    SETPOINT();
    EXPECT_EQ(host::speaker_frequency(), 500U);  // the tone keeps sounding
    EXPECT_EQ(kit::GETPOINT(3, 4), 0);
    K = 31;
    SETPOINT2();
    EXPECT_EQ(kit::GETPOINT(3, 4), 24);
    // The 500 Hz tone is still on here and would carry over into later tests.
    host::nosound();
}

}  // namespace
}  // namespace vx::testing
