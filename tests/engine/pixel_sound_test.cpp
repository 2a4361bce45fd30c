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
using namespace vx::kit;
using namespace vx::host;

using PixelSoundTest = EngineTest;

// The tone changes the one-pixel walk makes: each pixel's tone unless it is 18 Hz or
// less (that keeps the tone sounding) or the same as the one sounding; silence after.
// With the drawing paced by the sound, pixel i sounds from i * PIXEL_SOUND_US on.
struct WalkTone {
    Record::Tone tone;
    int pass = 0;
};
std::vector<WalkTone> walk_tones(int maxx, int maxy) {
    derive_view();
    std::vector<WalkTone> tones;
    unsigned sounding = 0;
    std::int64_t pixel = 0;
    int pass_number = 0;
    for (const auto& pass : plan_passes(P, Q, RANGEX, RANGEY, maxx, maxy)) {
        for (const double q1 : pass.rows)
            for (const double p1 : pass.columns) {
                Orbit orbit;
                calc_point(fractal_type(), p1, q1, ITER, G, orbit);
                const unsigned hertz = pixel_tone(orbit.K);
                if (hertz != 0 && hertz != sounding)
                    tones.push_back({{sounding = hertz, pixel * PIXEL_SOUND_US}, pass_number});
                ++pixel;
            }
        ++pass_number;
    }
    if (sounding != 0) tones.push_back({{0, pixel * PIXEL_SOUND_US}, pass_number - 1});
    return tones;
}

TEST_F(PixelSoundTest, TonesFollowTheCountsInDrawingOrderEachPixelItsShare) {
    RESO.assign("320*200 ");
    P = -0.5;
    ZOOM = 1.5;
    ITER = 40;
    MUSIC = 1;
    ASSERT_TRUE(run_with("idle 5\nkey space\n", START_FRACTAL));
    const std::vector<WalkTone> expected = walk_tones(319, 199);
    ASSERT_GT(expected.size(), 1000U);
    ASSERT_EQ(record->tones.size(), expected.size());
    // Within a pass every pixel has its exact share; between passes the program may
    // pause for a poll (a millisecond at most).
    std::int64_t start = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Record::Tone& want = expected[i].tone;
        ASSERT_EQ(record->tones[i].hertz, want.hertz) << i;
        if (i == 0 || expected[i].pass != expected[i - 1].pass) {
            const std::int64_t pass_start = record->tones[i].at - want.at;
            if (i > 0) {
                ASSERT_LE(pass_start - start, 1000) << i;
            }
            start = pass_start;
        }
        // The last silence comes when the drawing ends, within the lead the pace allows.
        const std::int64_t slack = i + 1 == expected.size() ? PIXEL_SOUND_AHEAD_US : 0;
        ASSERT_NEAR(static_cast<double>(record->tones[i].at - start), static_cast<double>(want.at),
                    static_cast<double>(slack))
            << i;
    }
    // The whole picture sounds for its pixels' shares: 64000 of them, about two seconds.
    EXPECT_NEAR(static_cast<double>(record->tones.back().at - record->tones.front().at),
                static_cast<double>(expected.back().tone.at - expected.front().tone.at),
                4 * 1000 + PIXEL_SOUND_AHEAD_US);
}

TEST_F(PixelSoundTest, SoundOffIsSilent) {
    RESO.assign("320*200 ");
    MUSIC = 0;
    ASSERT_TRUE(run_with("idle 5\nkey space\n", START_FRACTAL));
    EXPECT_TRUE(record->tones.empty());
}

}  // namespace
}  // namespace vx::testing
