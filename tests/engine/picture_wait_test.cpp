// The wait on a finished picture: keys and clicks through input scripts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/colour_cycling.h"
#include "engine/view.h"
#include "support/engine_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

class PictureWaitTest : public EngineTest {
protected:
    // A picture with nothing to compute (Escape on entry), then `input` in its wait.
    bool wait_with(const std::string& input) {
        BOKSTAV = 27;
        return run_with("wait 10\n" + input, START_FRACTAL);
    }
};

TEST_F(PictureWaitTest, LeftClickInTheMiddleZoomsInWithoutMoving) {
    ASSERT_TRUE(wait_with("click 319 239\n"));
    EXPECT_EQ(P, 0);
    EXPECT_EQ(Q, 0);
    EXPECT_EQ(ZOOM, 2);
    EXPECT_EQ(ITER, 60);
    EXPECT_EQ(MOUSEPIC, 1);
    EXPECT_EQ(BOKSTAV, ' ');
}

TEST_F(PictureWaitTest, RightClickZoomsOutAndBothButtonsApplyBothRules) {
    ASSERT_TRUE(wait_with("click 0 479 right\n"));
    EXPECT_EQ(ZOOM, 0.5);
    EXPECT_EQ(ITER, 41);  // 50 / 1.2 truncated
    EXPECT_LT(P, 0);
    EXPECT_GT(Q, 0);

    image_params = ImageParams{};
    ASSERT_TRUE(wait_with("click 0 0 both\n"));
    const double rangex = 5.4, rangey = 4.0;
    EXPECT_EQ(P, -319 * rangex / 639 + -319 * rangex / 639);  // moved twice by the same offset
    EXPECT_EQ(Q, -239 * rangey / 479 + -239 * rangey / 479);
    EXPECT_EQ(ZOOM, 1);
    EXPECT_EQ(ITER, 50);  // 60, then 50
}

// Pictures rendered again while the wait ends by a click, as the main menu does; the
// times (program clock) at which each picture's wait ended.
std::vector<std::int64_t> render_while_clicked() {
    std::vector<std::int64_t> ends;
    do {
        START_FRACTAL();
        ends.push_back(now_us());
        BOKSTAV = 'k';
    } while (MOUSEPIC == 1 && ends.size() < 100);
    return ends;
}

TEST_F(PictureWaitTest, AClickZoomsOnceHoweverLongUpToAHeldRepeat) {
    // Held for this many idle polls of about a millisecond each, then let go.
    for (const int held : {0, 50, 120, 200, 400}) {
        restart();
        RESO.assign("320*200 ");
        script("idle 5\npress\nwait " + std::to_string(held) + "\nrelease\nidle 20\nkey space\n");
        ASSERT_NO_THROW(render_while_clicked()) << held;
        EXPECT_EQ(ZOOM, 2) << held;
        EXPECT_EQ(ITER, 60) << held;
    }
}

TEST_F(PictureWaitTest, AHeldButtonRepeatsAtTheHumanPace) {
    RESO.assign("320*200 ");
    script("idle 5\npress\nwait 2000\nrelease\nidle 20\nkey space\n");
    const std::vector<std::int64_t> ends = render_while_clicked();
    const std::int64_t pressed = last_press(1).at;
    // The click, then repeats: the first half a second after the press, then about three
    // a second (each as soon as it is due: a picture takes no time on the virtual clock).
    ASSERT_GE(ends.size(), 4U);
    EXPECT_LT(ends[0] - pressed, 10000);
    EXPECT_GE(ends[1] - pressed, REPEAT_DELAY_US);
    EXPECT_LT(ends[1] - pressed, REPEAT_DELAY_US + 10000);
    for (std::size_t i = 2; i + 1 < ends.size(); ++i) {
        EXPECT_GE(ends[i] - ends[i - 1], REPEAT_INTERVAL_US) << i;
        EXPECT_LT(ends[i] - ends[i - 1], REPEAT_INTERVAL_US + 10000) << i;
    }
    EXPECT_EQ(ZOOM, std::pow(2.0, static_cast<double>(ends.size() - 1)));
}

TEST_F(PictureWaitTest, CyclingKeys) {
    struct Case {
        const char* keys;
        int toggle, direction;
    } cases[] = {
        {"key f\n", 1, 1},         {"key b\n", 1, -1}, {"key f\nkey f\n", 0, 1}, {"key f\nkey b\n", 0, 1},
        {"key b\nkey f\n", 0, -1}, {"key F\n", 0, 0},  {"key x\n", 0, 0},
    };
    for (const auto& c : cases) {
        wait_state = WaitState{};
        ASSERT_TRUE(wait_with(std::string(c.keys) + "key space\n")) << c.keys;
        EXPECT_EQ(CYCLETOGGLE, c.toggle) << c.keys;
        EXPECT_EQ(DIRECTION, c.direction) << c.keys;
        EXPECT_EQ(MOUSEPIC, 0);
    }
}

TEST_F(PictureWaitTest, CyclingRotatesThePaletteAndItIsKeptForTheRedisplay) {
    CYCLETOGGLE = 1;
    DIRECTION = 1;
    ASSERT_TRUE(wait_with("wait 20\nkey space\n"));
    EXPECT_NE(TEMPPAL, PALETTE1);
    EXPECT_EQ(TEMPPAL[0], PALETTE1[0]);  // entry 0 never moves
    EXPECT_EQ(TEMPPAL, PALE);
    // PALE went round some steps: stepping it back by the same count gives the palette again.
    int steps = 0;
    while (PALE != PALETTE1 && steps < 255) {
        COLORCYCLE(-1);
        ++steps;
    }
    EXPECT_EQ(PALE, PALETTE1);
    EXPECT_GT(steps, 0);
}

// What the user sees while cycling: one step of the palette per display refresh, the
// way chosen with f or b, entry 0 still.
TEST_F(PictureWaitTest, CyclingShowsOneStepPerRefresh) {
    for (const int direction : {1, -1}) {
        CYCLETOGGLE = 1;
        DIRECTION = direction;
        record->clear();
        ASSERT_TRUE(wait_with("wait 40\nkey space\n"));
        // From the picture in its own palette on, every change of what is shown.
        std::vector<Record::Present> shown;
        for (const auto& p : record->presents) {
            if (shown.empty() ? p.palette == PALETTE1 : p.palette != shown.back().palette) shown.push_back(p);
        }
        ASSERT_GE(shown.size(), 20U) << direction;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const auto& before = shown[i - 1].palette;
            const auto& after = shown[i].palette;
            EXPECT_EQ(after[0], before[0]);
            for (int entry = 1; entry <= 255; ++entry) {
                const int from = direction == 1 ? (entry == 1 ? 255 : entry - 1) : (entry == 255 ? 1 : entry + 1);
                ASSERT_EQ(after[entry], before[from]) << direction << " present " << i << " entry " << entry;
            }
            // The first steps fall in with the refreshes; from then on one refresh apart.
            if (i >= 4) {
                EXPECT_EQ(shown[i].at - shown[i - 1].at, 1000000 / 70) << i;
            }
        }
    }
}

TEST_F(PictureWaitTest, DigitsChoosePalettesZeroIsTheTenth) {
    ASSERT_TRUE(wait_with("key 4\nkey space\n"));
    EXPECT_EQ(PALE, PALETTE4);
    EXPECT_STREQ(PALETTE.c_str(), "pal4.map");
    ASSERT_TRUE(wait_with("key 0\nkey space\n"));
    EXPECT_EQ(PALE, PALETTE10);
    EXPECT_STREQ(PALETTE.c_str(), "pal10.map");
    PaletteData shown{};
    PALGET(shown, 0, 255);
    EXPECT_EQ(shown, PALETTE10);
    // The next picture takes the chosen palette.
    BOKSTAV = 27;
    ASSERT_TRUE(run_with("wait 10\nkey space\n", START_FRACTAL));
    EXPECT_EQ(PALE, PALETTE10);
}

TEST_F(PictureWaitTest, TheCrosshairIsSetForComputedPictures) {
    ASSERT_TRUE(wait_with("key space\n"));
    EXPECT_EQ(pointer_state.cursor.hotspotx, 7);
    EXPECT_EQ(pointer_state.cursor.hotspoty, 8);
    const auto at = [](int x, int y) { return BIGMOUSECURSOR.data[y * 16 + x]; };
    EXPECT_EQ(at(7, 0), 1);
    EXPECT_EQ(at(6, 0), 0);
    EXPECT_EQ(at(5, 0), 255);
    EXPECT_EQ(at(0, 7), 0);
    EXPECT_EQ(at(0, 8), 1);
    EXPECT_EQ(at(15, 8), 1);
    EXPECT_EQ(at(7, 16), 1);
    EXPECT_EQ(at(7, 17), 255);
    EXPECT_TRUE(pointer_state.shown);
}

}  // namespace
}  // namespace vx::testing
