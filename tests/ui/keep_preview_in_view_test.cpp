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
#include "ui/keep_in_view.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::platform;

// No display, the real clock, and optionally a key typed `key_after_us` after the start.
class RealClockBackend final : public Backend {
public:
    explicit RealClockBackend(std::int64_t key_after_us = -1) : key_at_(key_after_us < 0 ? -1 : now() + key_after_us) {}
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const Frame&) override {}
    void pump(InputSink& input) override {
        if (key_at_ >= 0 && now() >= key_at_) {
            input.key('x');
            key_at_ = -1;
        }
    }
    bool real_time() const override { return true; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep(std::int64_t microseconds) override { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }
    void tone(unsigned, std::int64_t) override {}

private:
    std::int64_t key_at_;
};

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
