#include <gtest/gtest.h>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/preview.h"
#include "engine/view.h"
#include "support/engine_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::platform;

class PreviewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RES800();
        FILLPAGE(235);
    }
};

TEST_F(PreviewTest, DrawsEightyBySixtyDotsOfTheView) {
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(YCORD, 121);
    EXPECT_EQ(XCORD, 247);
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_EQ(ERRORMSG, MSG_WELCOME);
    derive_view();
    int dots = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 240; x < 420; ++x) {
            const bool dot = x >= 247 && x <= 405 && y >= 1 && y <= 119 && (x - 247) % 2 == 0 && (y - 1) % 2 == 0;
            if (!dot) {
                ASSERT_EQ(GETPOINT(x, y), 235) << x << "," << y;  // between the dots nothing changes
                continue;
            }
            ++dots;
            // The walk's values: one step of 2 * RANGEX / 160 per dot.
            double p1 = P - RANGEX / 2, q1 = Q - RANGEY / 2;
            for (int i = 247; i < x; i += 2) p1 = p1 + 2 * RANGEX / 160;
            for (int j = 1; j < y; j += 2) q1 = q1 + 2 * RANGEY / 120;
            Orbit orbit;
            calc_mandel(p1, q1, ITER, orbit);
            ASSERT_EQ(GETPOINT(x, y), preview_colour_index(orbit.K)) << x << "," << y;
        }
    EXPECT_EQ(dots, 4800);
}

TEST_F(PreviewTest, EscapeOnEntryDrawsTheFirstRowOnly) {
    BOKSTAV = 27;
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(ERRORMSG, MSG_PREVIEW_ABORTED);
    EXPECT_NE(GETPOINT(247, 1), 235);
    EXPECT_NE(GETPOINT(405, 1), 235);
    EXPECT_EQ(GETPOINT(247, 3), 235);
    EXPECT_EQ(YCORD, 3);
}

TEST_F(PreviewTest, EscapeStopsAfterTheRowAndOtherKeysAreKept) {
    ASSERT_TRUE(run_with("wait 4\nkey esc\nwait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(ERRORMSG, MSG_PREVIEW_ABORTED);
    EXPECT_EQ(ENDANIM, 27);
    EXPECT_LT(YCORD, 121);
    EXPECT_EQ(GETPOINT(247, 119), 235);

    ERRORMSG = MSG_NONE;
    BOKSTAV = 'k';
    ASSERT_TRUE(run_with("wait 4\nkey x\nwait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(YCORD, 121);
    EXPECT_EQ(BOKSTAV, 'x');
    EXPECT_EQ(ENDANIM, 'x');
    EXPECT_EQ(ERRORMSG, MSG_NONE);
}

}  // namespace
}  // namespace vx::testing
