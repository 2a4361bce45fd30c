// The pixel sound: with sound on, every pixel of a full picture sounds its count's tone
// as it is drawn, so the tones follow the counts in drawing order.
#include <gtest/gtest.h>

#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/passes.h"
#include "engine/view.h"
#include "support/engine_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::platform;

using PixelSoundTest = EngineTest;

// The tone changes the one-pixel walk makes: each pixel's tone unless it is 18 Hz or
// less (that keeps the tone sounding) or the same as the one sounding; silence after.
std::vector<unsigned> walk_tones(int maxx, int maxy) {
    derive_view();
    std::vector<unsigned> tones;
    unsigned sounding = 0;
    for (const auto& pass : plan_passes(P, Q, RANGEX, RANGEY, maxx, maxy))
        for (const double q1 : pass.rows)
            for (const double p1 : pass.columns) {
                Orbit orbit;
                calc_point(fractal_type(), p1, q1, ITER, G, orbit);
                const unsigned hertz = pixel_tone(orbit.K);
                if (hertz != 0 && hertz != sounding) tones.push_back(sounding = hertz);
            }
    if (sounding != 0) tones.push_back(0);
    return tones;
}

TEST_F(PixelSoundTest, TonesFollowTheCountsInDrawingOrder) {
    RESO.assign("320*200 ");
    P = -0.5;
    ZOOM = 1.5;
    ITER = 40;
    MUSIC = 1;
    ASSERT_TRUE(run_with("idle 5\nkey space\n", START_FRACTAL));
    const std::vector<unsigned> expected = walk_tones(319, 199);
    ASSERT_GT(expected.size(), 1000U);
    EXPECT_EQ(record->tone_sequence(), expected);
}

TEST_F(PixelSoundTest, SoundOffIsSilent) {
    RESO.assign("320*200 ");
    MUSIC = 0;
    ASSERT_TRUE(run_with("idle 5\nkey space\n", START_FRACTAL));
    EXPECT_TRUE(record->tones.empty());
}

}  // namespace
}  // namespace vx::testing
