#include <gtest/gtest.h>

#include "engine/colouring.h"
#include "engine/estimate.h"
#include "engine/formulas.h"
#include "engine/frame_files.h"
#include "engine/preview.h"
#include "engine/row_pool.h"
#include "engine/view.h"
#include "support/engine_fixture.h"
#include "support/watched_backend.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

class PreviewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RES800();
        FILLPAGE(235);
    }
};

TEST_F(PreviewTest, DrawsEightyBySixtyDotsOfTheView) {
    ASSERT_TRUE(run_with("wait 1000000\n", [] { DOFRACTAL2(); }));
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
    ASSERT_TRUE(run_with("wait 1000000\n", [] { DOFRACTAL2(); }));
    EXPECT_EQ(ERRORMSG, MSG_PREVIEW_ABORTED);
    EXPECT_NE(GETPOINT(247, 1), 235);
    EXPECT_NE(GETPOINT(405, 1), 235);
    EXPECT_EQ(GETPOINT(247, 3), 235);
    EXPECT_EQ(YCORD, 3);
}

TEST_F(PreviewTest, EscapeStopsAfterTheRowAndOtherKeysAreKept) {
    ASSERT_TRUE(run_with("wait 4\nkey esc\nwait 1000000\n", [] { DOFRACTAL2(); }));
    EXPECT_EQ(ERRORMSG, MSG_PREVIEW_ABORTED);
    EXPECT_EQ(ENDANIM, 27);
    EXPECT_LT(YCORD, 121);
    EXPECT_EQ(GETPOINT(247, 119), 235);
    EXPECT_FALSE(shared_worker_pool().running());  // no probe after an aborted preview

    ERRORMSG = MSG_NONE;
    BOKSTAV = 'k';
    ASSERT_TRUE(run_with("wait 4\nkey x\nwait 1000000\n", [] { DOFRACTAL2(); }));
    EXPECT_EQ(YCORD, 121);
    EXPECT_EQ(BOKSTAV, 'x');
    EXPECT_EQ(ENDANIM, 'x');
    EXPECT_EQ(ERRORMSG, MSG_NONE);
}

// A whole preview with an estimate hands it the dots' steps and what they took, and leaves
// the estimate's pool computing pieces of the picture, until the estimate's probe is ended
// (here by the next preview); a preview stopped early hands it its rows so far and leaves
// nothing running. The probe's pieces are held and the timer paced, so that the same
// dots always make the same estimate.
TEST_F(PreviewTest, APreviewHandsItsDotsToItsEstimate) {
    HeldProbes held_probes;
    PacedTimer timer(1000000);
    view_the_neck(4e9);
    RESO.assign("320*200 ");
    for (WorkerPool* pool : {&shared_worker_pool(), &run_frame_workers()}) {
        Estimate estimate(*pool);
        ASSERT_TRUE(run_with("wait 1000000\n", [&] { DOFRACTAL2(&estimate); }));
        EXPECT_EQ(YCORD, 121);
        EXPECT_TRUE(pool->running());
        EXPECT_TRUE(estimate.timing());
        EXPECT_EQ(estimate.preview_ms(), 0.0);
        ASSERT_TRUE(run_with("wait 1000000\n", [&] { DOFRACTAL2(&estimate); }));
        const double first = estimate.preview_ms();  // the first one's, added by the second
        EXPECT_GT(first, 0.0);
        EXPECT_EQ(estimate.last_pieces().size(), picture_pieces(320, 200, pool->threads()).size());
        estimate.end_probe();
        EXPECT_FALSE(pool->running());
        const double both = estimate.preview_ms();  // as the frames of a run
        EXPECT_GT(both, first);
        EXPECT_LE(both, 2 * first * (1 + 1e-9));

        ERRORMSG = MSG_NONE;
        view_the_neck(50);  // rows done at once: the Escape comes after some
        ASSERT_TRUE(run_with("wait 4\nkey esc\nwait 1000000\n", [&] { DOFRACTAL2(&estimate); }));
        EXPECT_EQ(ERRORMSG, MSG_PREVIEW_ABORTED);
        EXPECT_FALSE(estimate.timing());
        EXPECT_FALSE(pool->running());  // no probe after an aborted preview
        EXPECT_GE(estimate.preview_ms(), both);
        // Its rows so far stand for the picture (with none drawn, nothing does).
        double forecast = 0.0;
        for (const PieceTime& piece : estimate.last_pieces()) {
            EXPECT_EQ(piece.probed, PieceTime::Probed::no);
            forecast += piece.forecast_ms;
        }
        EXPECT_EQ(forecast > 0.0, YCORD > PREVIEW_TOP);
        EXPECT_EQ(estimate.last_pieces().empty(), YCORD == PREVIEW_TOP);
        view_the_neck(4e9);
        BOKSTAV = 'k';
    }
}

}  // namespace
}  // namespace vx::testing
