/*
 * Exercises setting, reading back, rotating and fading a 256-colour palette that the calls share
 * as current state. The tests load known colours, run one operation and read the result back, so
 * the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::platform;

using PaletteTest = KitTest;

// No two entries are equal and none is black, since blue is 7 throughout: entry 70 is {6, 17, 7}
// and entry 6 is {6, 1, 7}. A misplaced or blacked-out colour therefore shows.
PaletteData ramp() {
    PaletteData p{};
    for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4), 7};
    return p;
}

PaletteData shown() {
    PaletteData p{};
    PALGET(p, 0, 255);
    return p;
}

TEST_F(PaletteTest, SetAndGetTouchOnlyTheirRange) {
    const PaletteData before = shown();
    PALSET(ramp(), 10, 20);
    const PaletteData after = shown();
    // Both ends of the range belong to it: entries 10 and 20 change, 9 and 21 do not.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(after[i], i >= 10 && i <= 20 ? ramp()[i] : before[i]) << i;
    PaletteData read{};
    PALGET(read, 15, 16);
    EXPECT_EQ(read[15], ramp()[15]);
    // The array began zeroed, so an entry below the range that is still zero was not written.
    EXPECT_EQ(read[14], RGB{});
    PALSET(ramp(), -5, 300);  // clamped to the palette
    EXPECT_EQ(shown(), ramp());
}

TEST_F(PaletteTest, RotateMovesColoursUpOrDownAndLeavesTheArray) {
    const PaletteData source = ramp();
    PALSET(source, 0, 255);
    PALROTATE(source, 1, 255, 1);
    PaletteData now = shown();
    EXPECT_EQ(now[0], source[0]);
    EXPECT_EQ(now[1], source[255]);  // the first takes the colour of the last
    EXPECT_EQ(now[2], source[1]);    // every other the colour of the entry below it
    EXPECT_EQ(now[255], source[254]);
    EXPECT_EQ(source, ramp());
    // Rotation starts from the array passed in, not from the colours now shown. Entry 1 therefore
    // gets source[2], where undoing the first rotation would have given source[1].
    PALROTATE(source, 1, 255, -1);
    now = shown();
    EXPECT_EQ(now[1], source[2]);
    EXPECT_EQ(now[255], source[1]);
}

TEST_F(PaletteTest, CyclingByReadingBackComesRoundAfterAFullTurn) {
    // The colour-cycling use: rotate by one, read back, again.
    PaletteData cycling = ramp();
    PALSET(cycling, 0, 255);
    PALROTATE(cycling, 1, 255, 1);
    PALGET(cycling, 1, 255);
    PALROTATE(cycling, 1, 255, -1);
    PALGET(cycling, 1, 255);
    EXPECT_EQ(cycling, ramp());
    // The range 1 to 255 holds 255 entries, so 255 steps of one bring each colour home.
    for (int i = 0; i < 255; ++i) {
        PALROTATE(cycling, 1, 255, 1);
        PALGET(cycling, 1, 255);
    }
    EXPECT_EQ(cycling, ramp());
}

TEST_F(PaletteTest, FadesEndExactlyAtTheTargetOrBlack) {
    const PaletteData target = ramp();
    for (const int speed : {16, 128, 1}) {
        PALSET(PaletteData{}, 0, 255);
        PALIOAUTO(target, 0, 255, speed);
        EXPECT_EQ(shown(), target) << speed;
    }
    for (const int speed : {-16, -128}) {
        PALSET(target, 0, 255);
        // The array is the full-brightness palette for both directions; the sign of the speed
        // picks whether the fade ends there or at black.
        PALIOAUTO(target, 0, 255, speed);
        EXPECT_EQ(shown(), PaletteData{}) << speed;
    }
    PALSET(target, 0, 255);
    PALIOAUTO(target, 100, 110, -16);
    const PaletteData now = shown();
    EXPECT_EQ(now[99], target[99]);
    EXPECT_EQ(now[105], RGB{});
    EXPECT_EQ(now[111], target[111]);
}

}  // namespace
}  // namespace vx::testing
