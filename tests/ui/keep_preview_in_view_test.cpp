// The preview's hold: its second, and on while its estimate still times pieces of the
// picture, up to its limit, in a window and headless alike; a key ends it at once. The
// clock is virtual throughout and the probe's pieces are held where it must stay busy,
// so no verdict hangs on the machine's speed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "engine/estimate.h"
#include "engine/image_params.h"
#include "engine/preview.h"
#include "engine/row_pool.h"
#include "host/keyboard.h"
#include "host/reset.h"
#include "kit/kit.h"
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
    }
    // A whole preview, its probe left running.
    void preview(Estimate& estimate) {
        ASSERT_TRUE(run_with("wait 1000000\n", [&] { DOFRACTAL2(&estimate); }));
    }
};

TEST_F(KeepPreviewTest, HeldItsSecondAndOnWhileTimingUpToTheLimitAKeyEndsIt) {
    struct Case {
        const char* what;
        bool window;  // a window's clock (virtual here), else the headless one
        bool slow;    // the probe's pieces held: it is still timing at the limit
        std::int64_t key_after_us;
        std::int64_t took_us;
        bool held;  // no key ended it
    };
    const Case cases[] = {
        {"every piece timed: its second", true, false, -1, ui::PREVIEW_SHOWN_US, true},
        {"still timing: up to the limit", true, true, -1, ui::PREVIEW_TIMED_US, true},
        {"headless the same", false, true, -1, ui::PREVIEW_TIMED_US, true},
        {"headless, every piece timed: its second", false, false, -1, ui::PREVIEW_SHOWN_US, true},
        {"a key ends it", true, true, 1500000, 1500000, false},
    };
    for (const Case& c : cases) {
        std::optional<HeldProbes> held_probes;
        if (c.slow) held_probes.emplace();
        Estimate estimate(shared_worker_pool());
        if (c.slow) slow_picture();
        RESO.assign(c.slow ? "1024*768" : "320*200 ");
        preview(estimate);
        // Waits, on the real clock, until the probe has timed every piece it was given.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!c.slow && estimate.timing() && std::chrono::steady_clock::now() < until) estimate.give_time(5);
        EXPECT_EQ(estimate.timing(), c.slow) << c.what;
        reset_script();  // no script: the keys come from the backend
        if (c.window) {
            use_backend(std::make_unique<WatchedBackend>(c.key_after_us));
        } else {
            use_backend(make_headless_backend());
        }
        const std::int64_t from = now_us();
        const bool held = ui::keep_preview_in_view(estimate);
        const std::int64_t took = now_us() - from;
        EXPECT_GE(took, c.took_us) << c.what;
        EXPECT_LT(took, c.took_us + 10000) << c.what;
        EXPECT_EQ(held, c.held) << c.what;
        EXPECT_EQ(estimate.timing(), c.slow) << c.what;  // the limit ended it, not the probe
        estimate.end_probe();
        EXPECT_FALSE(estimate.timing()) << c.what;
        EXPECT_FALSE(shared_worker_pool().running()) << c.what;
        EXPECT_GT(estimate.preview_ms(), 0.0) << c.what;
        if (c.key_after_us >= 0) {
            ASSERT_NE(kbhit(), 0) << c.what;  // left for the menu
            EXPECT_EQ(getch(), 'x') << c.what;
        }
        restart();
        RES800();
    }
}

}  // namespace
}  // namespace vx::testing
