// The preview's hold: its second, and where a person watches on while its estimate still
// computes pieces of the picture, up to its limit; a key ends it at once. The clock is
// virtual throughout and the probe's pieces are held where it must stay busy, so no
// verdict hangs on the machine's speed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/image_params.h"
#include "engine/preview.h"
#include "kit/kit.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "host/reset.h"
#include "support/engine_fixture.h"
#include "support/watched_backend.h"
#include "ui/keep_in_view.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;

class KeepPreviewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RES800();
        RESO.assign("320*200 ");
        reset_preview_work();
    }
    void TearDown() override {
        reset_preview_work();
        EngineTest::TearDown();
    }
    // A whole preview, its probe left running.
    void preview() { ASSERT_TRUE(run_with("wait 1000000\n", DOFRACTAL2)); }
    // The hold as a window keeps it: how long it took, in microseconds.
    std::int64_t hold(bool& held, std::int64_t key_after_us = -1) {
        reset_script();  // no script: the keys come from the backend
        use_backend(std::make_unique<WatchedBackend>(key_after_us));
        const std::int64_t from = now_us();
        held = ui::keep_preview_in_view();
        return now_us() - from;
    }
    // Waits, on the real clock, until the probe has computed every piece it was given.
    static void let_probe_finish() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (preview_probe_busy() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(preview_probe_busy());
    }
};

TEST_F(KeepPreviewTest, APictureTheProbeFinishesIsHeldItsSecond) {
    preview();
    let_probe_finish();
    bool held = false;
    EXPECT_EQ(hold(held), ui::PREVIEW_SHOWN_US);
    EXPECT_TRUE(held);
    end_preview_probe();
    EXPECT_GT(preview_work_ms(), 0.0);
}

TEST_F(KeepPreviewTest, ASlowPictureIsHeldWhileItsProbeRunsUpToTheLimit) {
    HeldProbes held_probes;
    slow_picture();
    preview();
    bool held = false;
    const std::int64_t took = hold(held);
    EXPECT_GE(took, ui::PREVIEW_TIMED_US);
    EXPECT_LT(took, ui::PREVIEW_TIMED_US + 10000);
    EXPECT_TRUE(held);
    EXPECT_TRUE(preview_probe_busy());  // the limit ended it, not the probe
    end_preview_probe();
    EXPECT_FALSE(preview_probe_busy());
    EXPECT_GT(preview_work_ms(), 0.0);
}

TEST_F(KeepPreviewTest, AKeyEndsTheLongerHoldAndIsLeftForTheMenu) {
    HeldProbes held_probes;
    slow_picture();
    preview();
    bool held = true;
    const std::int64_t took = hold(held, 1500000);
    EXPECT_GE(took, 1500000);
    EXPECT_LT(took, 1500000 + 10000);
    EXPECT_FALSE(held);
    EXPECT_TRUE(preview_probe_busy());
    ASSERT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 'x');
}

TEST_F(KeepPreviewTest, HeadlessTheHoldIsItsSecondWhateverTheProbe) {
    slow_picture();
    preview();
    const std::int64_t from = now_us();
    EXPECT_TRUE(ui::keep_preview_in_view());
    // A virtual second: the polls a script sees do not depend on the probe's pace.
    EXPECT_GE(now_us() - from, ui::PREVIEW_SHOWN_US);
    EXPECT_LT(now_us() - from, ui::PREVIEW_SHOWN_US + 10000);
    EXPECT_TRUE(preview_probe_busy());
}

}  // namespace
}  // namespace vx::testing
