#include <gtest/gtest.h>

#include "engine/colouring.h"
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
    EXPECT_FALSE(shared_worker_pool().running());  // no probe after an aborted preview

    ERRORMSG = MSG_NONE;
    BOKSTAV = 'k';
    ASSERT_TRUE(run_with("wait 4\nkey x\nwait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(YCORD, 121);
    EXPECT_EQ(BOKSTAV, 'x');
    EXPECT_EQ(ENDANIM, 'x');
    EXPECT_EQ(ERRORMSG, MSG_NONE);
}

// The neck of the set at a deep cap: pixels by its edge run long. No estimate yet.
void deep_neck() {
    view_the_neck(4e9);
    RESO.assign("320*200 ");
    reset_preview_work();
}

// A whole preview leaves the pool computing pieces of the picture for the estimate; its
// share of the estimate comes when the probe is ended, which frees the pool at once.
TEST_F(PreviewTest, AWholePreviewProbesThePictureUntilTheProbeIsEnded) {
    deep_neck();
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(YCORD, 121);
    EXPECT_TRUE(shared_worker_pool().running());
    EXPECT_EQ(preview_work_ms(), 0.0);
    end_preview_probe();
    EXPECT_FALSE(shared_worker_pool().running());
    const double work = preview_work_ms();
    EXPECT_GT(work, 0.0);
    end_preview_probe();  // none runs: nothing more
    EXPECT_EQ(preview_work_ms(), work);
    // The next preview ends a probe still running before it starts.
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    EXPECT_GT(preview_work_ms(), work);  // the first of the two added its share
    reset_preview_work();
    EXPECT_FALSE(shared_worker_pool().running());
    EXPECT_EQ(preview_work_ms(), 0.0);
}

// In a preview run the frames' shares are kept back until the run ends; a reset drops
// them and ends the keeping.
TEST_F(PreviewTest, APreviewRunKeepsTheFramesSharesForItsEnd) {
    HeldProbes held_probes;  // a probe with pieces left stays busy till it is ended
    deep_neck();
    begin_preview_frames();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
        // On the workers that will compute the run's frames.
        EXPECT_TRUE(run_frame_workers().running());
        EXPECT_TRUE(preview_probe_busy());
        end_preview_probe();
        EXPECT_FALSE(run_frame_workers().running());
        EXPECT_FALSE(preview_probe_busy());
    }
    EXPECT_EQ(preview_work_ms(), 0.0);
    end_preview_frames();
    const double work = preview_work_ms();
    EXPECT_GT(work, 0.0);
    end_preview_frames();  // nothing kept any more
    EXPECT_EQ(preview_work_ms(), work);
    // A preview after the run adds its share when its probe ends.
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    end_preview_probe();
    EXPECT_GT(preview_work_ms(), work);

    reset_preview_work();
    begin_preview_frames();
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    reset_preview_work();
    EXPECT_FALSE(shared_worker_pool().running());
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    end_preview_probe();
    EXPECT_GT(preview_work_ms(), 0.0);  // no longer kept back
}

// The last frame of a preview run probes on, after its own pieces, those the earlier
// frames' holds left unfinished. The probes' pieces are held, so the slow frame's are all
// left unfinished on any machine.
TEST_F(PreviewTest, TheLastFrameOfARunProbesOnWhatTheOthersLeft) {
    HeldProbes held_probes;
    for (const bool on : {false, true}) {
        reset_preview_work();
        begin_preview_frames();
        slow_picture();
        ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
        EXPECT_EQ(preview_probe_frames_again(), 0);
        end_preview_probe();  // the pieces by the bulb's edge are left
        view_the_neck(50);
        if (on) probe_held_frames_with_next();
        ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
        EXPECT_EQ(preview_probe_frames_again(), on ? 1 : 0) << on;
        EXPECT_TRUE(preview_probe_busy());
        end_preview_frames();
        EXPECT_FALSE(run_frame_workers().running());
        EXPECT_GT(preview_work_ms(), 0.0);
    }
    // Only the next whole preview of the run probes on.
    reset_preview_work();
    begin_preview_frames();
    probe_held_frames_with_next();
    view_the_neck(4e9);
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    end_preview_probe();
    view_the_neck(50);
    ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2));
    EXPECT_EQ(preview_probe_frames_again(), 0);
    reset_preview_work();
}

}  // namespace
}  // namespace vx::testing
