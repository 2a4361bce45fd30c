#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/animation_model.h"
#include "deep/deep.h"
#include "deep/real.h"
#include "engine/image_params.h"
#include "engine/renderer.h"

namespace vx::deep {
namespace {

Decimal number(const char* text) {
    Decimal d;
    std::string error;
    EXPECT_TRUE(Decimal::parse(text, d, error)) << error;
    return d;
}

// log10 of a positive decimal, to a few digits: from its exponent and first digits.
double log10_of(const Decimal& d) {
    const long e = d.decimal_exponent();
    // 0.d1d2... x 10^e: read the mantissa alone.
    const std::string plain = d.plain_text();
    const std::size_t at = plain.find('e');
    const std::string digits = plain.substr(0, at);
    const double mantissa = std::stod("0." + digits.substr(0, 17));
    return std::log10(mantissa) + static_cast<double>(e);
}

// Within the double range, every frame is what the explorer's animation run gives it,
// bit for bit: the zoom chained by repeated multiplication from the start zoom.
TEST(Animation, FramesInsideTheDoubleRangeAreTheExplorersBitForBit) {
    Animation a;
    a.fractaltype = 1;
    a.start = {number("-1.626665"), number("0.0"), number("2.0"), 58.0, 1.0};
    a.end = {number("-0.7436447860"), number("0.1318252536"), number("1e8"), 1147.5, 3.0};
    a.frames = 120;
    anim::PANIMSTART = -1.626665;
    anim::QANIMSTART = 0.0;
    anim::ZOOMANIMSTART = 2.0;
    anim::ITERANIMSTART = 58.0;
    anim::GANIMSTART = 1.0;
    anim::PANIMSTOP = -0.7436447860;
    anim::QANIMSTOP = 0.1318252536;
    anim::ZOOMANIMSTOP = 1e8;
    anim::ITERANIMSTOP = 1147.5;
    anim::GANIMSTOP = 3.0;
    anim::NRFRAMES = 120;
    anim::begin_run();
    for (unsigned long k = 1; k <= 120; ++k) {
        engine::STEP = static_cast<unsigned short>(k);
        anim::compute_frame_values();
        const FrameValues f = frame_values(a, k, 1024, 768, false);
        ASSERT_TRUE(f.exact_double) << k;
        EXPECT_EQ(f.view.p.to_double(), engine::P) << k;
        EXPECT_EQ(f.view.q.to_double(), engine::Q) << k;
        EXPECT_EQ(f.view.zoom.to_double(), engine::ZOOM) << k;
        EXPECT_EQ(f.view.iter, engine::ITER) << k;
        EXPECT_EQ(f.view.g, engine::G) << k;
        EXPECT_FALSE(needs_deep(f.view));
    }
    engine::image_params = {};
    anim::animation_frames = {};
    anim::animation_run = {};
}

// One animation from zoom 1 to 1e100: the double frames first, then deep ones, each
// zoom a step of the same chain, the centre kept to all its digits.
TEST(Animation, AZoomFromOneTo1e100IsOneAnimation) {
    const char* p = "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26";
    const char* q = "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1";
    Animation a;
    a.start = {number(p), number(q), number("1"), 100, 1};
    a.end = {number(p), number(q), number("1e100"), 5000, 1};
    a.frames = 100;
    bool seen_double = false, seen_deep = false;
    for (unsigned long k = 1; k <= 100; ++k) {
        const FrameValues f = frame_values(a, k, 640, 480, false);
        EXPECT_EQ(f.exact_double, !needs_deep(f.view)) << k;
        (f.exact_double ? seen_double : seen_deep) = true;
        if (f.exact_double) {
            EXPECT_FALSE(seen_deep) << "a double frame after a deep one at " << k;
        } else {
            // The deep centre keeps the start's digits (start and end are the same).
            EXPECT_EQ(f.view.p.to_double(), number(p).to_double());
            const std::string text = f.view.q.text();
            EXPECT_EQ(text.substr(0, 40), std::string(q).substr(0, 40)) << k;
        }
        EXPECT_NEAR(log10_of(f.view.zoom), static_cast<double>(k), 1e-9) << k;
        EXPECT_NEAR(f.view.iter, 100 + 49.0 * static_cast<double>(k), 1e-9);
    }
    EXPECT_TRUE(seen_double);
    EXPECT_TRUE(seen_deep);
    // The last frame is the end set.
    const FrameValues last = frame_values(a, 100, 640, 480, false);
    EXPECT_EQ(last.view.zoom.text().substr(0, 3), "1e1");
    EXPECT_EQ(last.view.zoom.decimal_exponent(), 101);
}

TEST(Animation, LinearValuesInHighPrecisionAndZoomsPastTheDoubles) {
    Animation a;
    a.start = {number("0.1"), number("-0.2"), number("1e5"), 50, 1};
    a.end = {number("0.1000000000000000000000000000000000000001"), number("-0.2"), number("1e1000"), 50, 1};
    a.frames = 995;
    // Frame k: zoom 1e(5 + k), P moved by k / 995 of 1e-40.
    const unsigned long k = 398;  // 398 / 995 = 0.4
    const FrameValues f = frame_values(a, k, 320, 200, false);
    EXPECT_FALSE(f.exact_double);
    EXPECT_NEAR(log10_of(f.view.zoom), 403.0, 1e-9);
    Real p(600, f.view.p), expected(600, number("0.10000000000000000000000000000000000000004"));
    mpfr_sub(p.get(), p.get(), expected.get(), MPFR_RNDN);
    EXPECT_LT(std::fabs(p.to_double()), 1e-60) << f.view.p.text();
    EXPECT_EQ(f.view.q.to_double(), -0.2);
    // An end zoom that no double holds: even the shallow frames come from high precision,
    // and inside the double range they read as doubles for the explorer's path.
    const FrameValues first = frame_values(a, 1, 320, 200, false);
    EXPECT_FALSE(first.exact_double);
    EXPECT_FALSE(needs_deep(first.view));
    EXPECT_NEAR(log10_of(first.view.zoom), 6.0, 1e-9);
}

}  // namespace
}  // namespace vx::deep
