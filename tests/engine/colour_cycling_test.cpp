// Colour cycling: which way the colours move, and that entry 0 stays.
#include <gtest/gtest.h>

#include "engine/colour_cycling.h"
#include "support/engine_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

using ColourCyclingTest = EngineTest;

PaletteData shown_palette() {
    PaletteData shown{};
    PALGET(shown, 0, 255);
    return shown;
}

TEST_F(ColourCyclingTest, ForwardsEachEntryTakesTheColourOfTheOneBelowAndBackwardsUndoesIt) {
    PaletteData start{};
    for (int i = 0; i < 256; ++i)  // every entry its own colour
        start[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 64), 7};
    PALE = start;
    PALSET(PALE, 0, 255);

    COLORCYCLE(1);
    PaletteData shown = shown_palette();
    EXPECT_EQ(shown[0], start[0]);    // the colour of points that never escape stays
    EXPECT_EQ(shown[1], start[255]);  // entry 1 takes the colour of the last one
    for (int i = 2; i < 256; ++i) EXPECT_EQ(shown[i], start[i - 1]) << "entry " << i;
    EXPECT_EQ(PALE, shown);  // the next step starts from what is shown

    COLORCYCLE(1);
    EXPECT_EQ(shown_palette()[3], start[1]);
    COLORCYCLE(-1);
    COLORCYCLE(-1);
    EXPECT_EQ(shown_palette(), start);

    COLORCYCLE(-1);
    shown = shown_palette();
    EXPECT_EQ(shown[0], start[0]);
    EXPECT_EQ(shown[255], start[1]);  // the last entry takes the colour of entry 1
    for (int i = 1; i < 255; ++i) EXPECT_EQ(shown[i], start[i + 1]) << "entry " << i;
}

}  // namespace
}  // namespace vx::testing
