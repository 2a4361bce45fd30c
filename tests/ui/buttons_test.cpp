/*
 * Checks how buttons are coloured, drawn and hit, by making them on a real page and playing
 * scripted mouse input at them. The fixture sets the screen mode, make() draws a button through
 * the global label, and check() plays a pointer story and hands back PRESSED. Results travel
 * through globals: PCXPAL, the BUTTON_ edge arrays, NR_OF_BUTTONS and PRESSED, where 255 stands
 * for no button.
 */
#include <gtest/gtest.h>

#include "engine/program_state.h"
#include "support/kit_fixture.h"
#include "ui/buttons.h"
#include "ui/title_picture.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;
using namespace vx::ui;

class ButtonsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        RES800();
    }
    // The label reaches MAKE_BUTTON through the global BUTTON_TEXT, so it must be assigned first.
    // Buttons are numbered from 0 in the order made.
    void make(const char* label, int x, int y, int w) {
        BUTTON_TEXT.assign(label);
        MAKE_BUTTON(x, y, w);
    }
    // CHECK_BUTTONS after the left button was seen down, with `input` as the pointer's story.
    int check(const std::string& input) {
        script(input + "wait 1000000\n");
        int x = 0, y = 0, b = 0;
        // Only a press ends this loop, so each `input` must contain one.
        do MOUSESTATUS(x, y, b);
        while ((b & 1) == 0);
        CHECK_BUTTONS();
        return PRESSED;
    }
};

TEST_F(ButtonsTest, InterfaceColoursOverTheTitlePalette) {
    // A fill unlike any interface colour shows which entries SET_BUTTON_PAL leaves alone, such as
    // 1, 100 and 209.
    PCXPAL.fill({1, 2, 3});
    SET_BUTTON_PAL();
    PaletteData shown{};
    PALGET(shown, 0, 255);
    EXPECT_EQ(shown, PCXPAL);
    struct Entry {
        int index;
        RGB colour;
    } entries[] = {{0, {0, 0, 0}},      {5, {40, 40, 40}},   {9, {0, 0, 0}},      {10, {63, 63, 63}},
                   {14, {47, 47, 47}},  {15, {63, 63, 63}},  {16, {39, 39, 39}},  {25, {3, 3, 3}},
                   {26, {0, 0, 0}},     {210, {40, 50, 60}}, {224, {40, 50, 60}}, {225, {0, 0, 0}},
                   {235, {1, 3, 8}},    {236, {7, 15, 22}},  {237, {7, 16, 24}},  {244, {11, 23, 34}},
                   {252, {15, 31, 46}}, {253, {19, 37, 47}}, {254, {6, 13, 18}},  {255, {63, 63, 63}},
                   {1, {1, 2, 3}},      {100, {1, 2, 3}},    {209, {1, 2, 3}}};  // the rest is kept
    for (const auto& e : entries) EXPECT_EQ(PCXPAL[e.index], e.colour) << e.index;
}

TEST_F(ButtonsTest, ButtonShapeAndTheLabelInTheLabelColours) {
    FILLPAGE(235);
    make("Start", 100, 100, 160);
    EXPECT_EQ(NR_OF_BUTTONS, 1);
    EXPECT_EQ(BUTTON_LB[0], 100);
    EXPECT_EQ(BUTTON_RB[0], 260);
    EXPECT_EQ(BUTTON_TB[0], 100);
    EXPECT_EQ(BUTTON_BB[0], 134);
    // The surround reaches two pixels past each edge: 260 + 2 = 262 is still 225, while 263 is
    // background.
    EXPECT_EQ(GETPOINT(98, 98), 225);  // surround
    EXPECT_EQ(GETPOINT(262, 136), 225);
    EXPECT_EQ(GETPOINT(263, 136), 235);
    EXPECT_EQ(GETPOINT(98, 137), 235);
    EXPECT_EQ(GETPOINT(100, 100), 236);  // darkest band on top
    EXPECT_EQ(GETPOINT(100, 133), 252);
    EXPECT_EQ(GETPOINT(103, 2 + 100), 254);  // the two bevels
    EXPECT_EQ(GETPOINT(102, 103), 253);
    EXPECT_EQ(GETPOINT(258, 131), 254);
    EXPECT_EQ(GETPOINT(257, 132), 253);
    int label = 0;
    for (int y = 112; y < 126; ++y)
        for (int x = 110; x < 150; ++x) {
            const int c = GETPOINT(x, y);
            // The face steps one colour every two rows from 236: row 112 gives 242, and its label
            // pixels 242 ^ 44 = 222.
            const int face = 236 + (y - 100) / 2;
            ASSERT_TRUE(c == face || (c >= 212 && c <= 223 && c == (face ^ 44))) << x << "," << y << " " << c;
            label += c != face;
        }
    // A minimum, not an exact count, so a missing label fails without the font's shape being fixed
    // here.
    EXPECT_GT(label, 40);
}

TEST_F(ButtonsTest, HitsCountOnlyStrictlyInsideAndReleasedOnTheSameButton) {
    // Tops lie 36 apart and bottoms 34 below them, so y 120 is in button 3 (108 to 142) and y 160
    // in button 4.
    make("A", 0, 0, 160);
    make("B", 0, 36, 160);
    make("C", 0, 72, 160);
    make("D", 0, 108, 160);
    make("E", 0, 144, 160);
    struct Case {
        const char* input;
        int pressed;
    } cases[] = {
        {"click 80 20\n", 0},
        {"click 80 120\n", 3},
        {"click 0 20\n", 255},    // the left edge column
        {"click 160 20\n", 255},  // the right edge column
        {"click 80 0\n", 255},    // the top row
        {"click 80 34\n", 255},   // the bottom edge of button 0 ...
        {"click 80 36\n", 255},   // ... and the top edge of button 1
        {"click 80 37\n", 1},
        {"move 80 120\npress\nwait 10\nmove 80 160\nrelease\n", 255},  // slid from button 3 to 4
        {"move 80 120\npress\nwait 10\nmove 90 125\nrelease\n", 3},    // slid within the button
        {"click 400 400\n", 255},
        {"move 400 400\npress\nwait 50\nmove 80 20\nrelease\n", 255},  // pressed outside every button
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.input), c.pressed) << c.input;
}

TEST_F(ButtonsTest, ReturnsOnlyOnceTheButtonIsUp) {
    make("A", 0, 0, 160);
    // Pressed outside the button, so PRESSED is 255 and only the wait for the release is tested.
    script("move 400 400\npress\nwait 30\nrelease\nwait 1000000\n");
    int x = 0, y = 0, b = 0;
    do MOUSESTATUS(x, y, b);
    while ((b & 1) == 0);
    CHECK_BUTTONS();
    EXPECT_EQ(PRESSED, 255);
    EXPECT_EQ(engine::MBUTS & 1, 0);
}

TEST_F(ButtonsTest, OverlappingButtonsTheFirstMadeWins) {
    make("A", 0, 0, 160);
    make("B", 100, 10, 160);
    // x 120 lies in both buttons (0 to 160 and 100 to 260), x 200 only in the second.
    EXPECT_EQ(check("click 120 20\n"), 0);
    EXPECT_EQ(check("click 200 20\n"), 1);
}

}  // namespace
}  // namespace vx::testing
