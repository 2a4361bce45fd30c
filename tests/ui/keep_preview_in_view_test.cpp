// The preview's hold: its second, and on a real clock on while its estimate still
// computes pieces of the picture, up to its limit; a key ends it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/image_params.h"
#include "engine/preview.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/reset.h"
#include "support/engine_fixture.h"
#include "support/real_clock_backend.h"
#include "ui/keep_in_view.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::platform;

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
    // The hold on the real clock: how long it took, in microseconds.
    std::int64_t hold(bool& held, std::int64_t key_after_us = -1) {
        reset_script();  // no script: the keys come from the backend
        use_backend(std::make_unique<RealClockBackend>(key_after_us));
        const std::int64_t from = now_us();
        held = ui::keep_preview_in_view();
        return now_us() - from;
    }
};

TEST_F(KeepPreviewTest, APictureTheProbeFinishesIsHeldItsSecond) {
    preview();
    bool held = false;
    EXPECT_GE(hold(held), ui::PREVIEW_SHOWN_US);
    EXPECT_TRUE(held);
    EXPECT_FALSE(preview_probe_busy());  // the default view is computed well within it
    end_preview_probe();
    EXPECT_GT(preview_work_ms(), 0.0);
}

TEST_F(KeepPreviewTest, ASlowPictureIsHeldWhileItsProbeRunsUpToTheLimit) {
    slow_picture();
    preview();
    bool held = false;
    EXPECT_GE(hold(held), ui::PREVIEW_TIMED_US);
    EXPECT_TRUE(held);
    EXPECT_TRUE(preview_probe_busy());  // the limit ended it, not the probe
    end_preview_probe();
    EXPECT_FALSE(preview_probe_busy());
    EXPECT_GT(preview_work_ms(), 0.0);
}

TEST_F(KeepPreviewTest, AKeyEndsTheLongerHoldAndIsLeftForTheMenu) {
    slow_picture();
    preview();
    bool held = true;
    EXPECT_GE(hold(held, 1500000), 1500000);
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
