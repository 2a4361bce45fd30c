#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "deep/deep.h"
#include "direct.h"
#include "engine/frame_render.h"

namespace vx::deep {
namespace {

using testing::Agreement;
using testing::compare_indexes;
using testing::direct_counts;
using testing::indexes_of;
using testing::make_view;

// c = i: preperiodic (0, i, -1 + i, -i, -1 + i, ...), a Misiurewicz point on the boundary.
constexpr const char* misiurewicz_p = "0";
constexpr const char* misiurewicz_q = "1";
// A minibrot of period 69 beside i, found by Newton's method: a spiral at zoom 1e50.
constexpr const char* spiral_p =
    "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26";
constexpr const char* spiral_q =
    "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1";
// A minibrot of period 18774 in the seahorse valley: dense hair, counts near 20000.
constexpr const char* dense_p = "-8.8039158089608633804411016028008722618734185214491723478669259943630464e-1";
constexpr const char* dense_q = "-2.1956049484914863638732589164247396482119813379725536045433973709142280e-1";
// The tip of the real axis of z^4 + c: c^3 = -2, preperiodic onto the fixed point -c.
constexpr const char* z4_tip_p = "-1.2599210498948731647672106072782283505702514647015079800819751121552996765139595";

// A minibrot of period 14 on the real axis beside -2, the centre on the axis just past its
// cusp: a bounded orbit that leaves the minibrot, so the pixels near it pass 0 every 14 steps
// while the reference is far from 0.
constexpr const char* beside_tip14_p = "-1.999999944849281043256786820857";
// The same one level down, inside the minibrot of period 232 beside -2 (the small one has
// period 232 * 14): the differences stay below 1e-138, out of the doubles' range.
constexpr const char* nested_tip14_p =
    "-1.9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "9999999999999999999999999999999999999999968920572063804442807231031803780998208554357292078788149086"
    "5520578353334952028871876310521080663201849909159146150710106111740528445960912141542477497869041151"
    "809";
// Inside the cardioid of the minibrot of period 256 beside -2, from so far that four pixels
// are inside. 256 divides the reference's 2^20 steps, so a pixel that follows it to its end
// is near 0 there and starts again from its start with nothing lost.
constexpr const char* cardioid256_p =
    "-1.9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "9999999999999999999999999999999999999999999999999999999889583691241783621731652799993316443080553161"
    "2097027084085942478631470944179784765553302325289533320961898109921686419831529734837424289096210971"
    "806586916919321";

// At least 99.9 % of the pixels agree and no two differing pixels touch.
void expect_agrees(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& direct, const View& v,
                   int min_distinct) {
    const Agreement a = compare_indexes(picture, direct, v.width, v.height);
    EXPECT_LE(a.differing * 1000, a.total) << a.differing << " of " << a.total << " differ:" << a.where;
    EXPECT_FALSE(a.touching) << a.where;
    // The picture has structure: a flat picture would agree without proving anything.
    EXPECT_GE(a.distinct, min_distinct);
}

struct DeepCase {
    const char* name;
    int fractaltype;
    const char* p;
    const char* q;
    const char* zoom;
    double iter;
    int min_distinct;
    bool extended;  // differences below the double range
};

class DeepAgainstDirect : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepAgainstDirect, EveryPixelAsTheDirectHighPrecisionIterationGivesIt) {
    const DeepCase& c = GetParam();
    const View v = make_view(c.fractaltype, c.p, c.q, c.zoom, c.iter);
    ASSERT_TRUE(needs_deep(v));
    const auto direct = indexes_of(direct_counts(v));
    for (bool approximation : {true, false}) {
        SCOPED_TRACE(approximation ? "with approximation" : "step by step");
        Hooks hooks;
        hooks.approximation = approximation;
        std::vector<std::uint32_t> counts;
        Stats stats;
        std::string error;
        ASSERT_TRUE(render_deep_counts(v, counts, hooks, &stats, &error)) << error;
        EXPECT_EQ(stats.extended, c.extended);
        EXPECT_GT(stats.reference_length, 0);
        if (!approximation) {
            EXPECT_EQ(stats.skipped, 0U);
        }
        expect_agrees(indexes_of(counts), direct, v, c.min_distinct);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, DeepAgainstDirect,
    ::testing::Values(DeepCase{"misiurewicz_1e30", 1, misiurewicz_p, misiurewicz_q, "1e30", 3000, 15, false},
                      DeepCase{"misiurewicz_1e60", 1, misiurewicz_p, misiurewicz_q, "1e60", 3000, 15, false},
                      DeepCase{"spiral_1e50", 1, spiral_p, spiral_q, "1e50", 3000, 100, false},
                      DeepCase{"dense_1e26", 1, dense_p, dense_q, "1e26", 20000, 100, false},
                      DeepCase{"misiurewicz_1e400", 1, misiurewicz_p, misiurewicz_q, "1e400", 2000, 15, true},
                      DeepCase{"misiurewicz_1e1000", 1, misiurewicz_p, misiurewicz_q, "1e1000", 4000, 15, true},
                      DeepCase{"z4_tip_1e20", 3, z4_tip_p, "0", "1e20", 3000, 10, false},
                      DeepCase{"fun_tip_1e20", 4, "-1.99999999999999999999", "1e-20", "1e20", 3000, 8, false},
                      // Beside the minibrot of period 14: needs the rebase where |Z + d| < |d| in doubles.
                      DeepCase{"beside_tip14_1e15", 1, beside_tip14_p, "0", "1.1e15", 3000, 50, false},
                      // The same inside the one of period 232: needs that rebase with extended exponents.
                      DeepCase{"nested_tip14_4e292", 1, nested_tip14_p, "0", "4.2e292", 60000, 100, true},
                      // Period 256's cardioid, the cap past the reference's end: needs the extended rebase there.
                      DeepCase{"cardioid256_7e305", 1, cardioid256_p, "0", "6.83e305", 1100000, 100, true}),
    [](const ::testing::TestParamInfo<DeepCase>& param_info) { return std::string(param_info.param.name); });

// The switch: just inside the double range the explorer's own renderer still draws
// the right picture; just past it the deep path takes over and agrees too; far past
// it doubles fail, which is why there is a switch at all.
TEST(Switch, DoublesUpToTheSwitchAndTheDeepPathPastIt) {
    // For 48x36 and a centre of magnitude 1 the switch is at zoom (4 / 35) / 1e-12.
    const View inside = make_view(1, spiral_p, spiral_q, "1.14e11", 3000);
    const View past = make_view(1, spiral_p, spiral_q, "1.15e11", 3000);
    ASSERT_FALSE(needs_deep(inside));
    ASSERT_TRUE(needs_deep(past));

    std::vector<std::uint8_t> doubles(48 * 36);
    ASSERT_TRUE(engine::render_frame_indexes(double_view(inside), 48, 36, doubles.data(), 48));
    expect_agrees(doubles, indexes_of(direct_counts(inside)), inside, 15);

    std::vector<std::uint8_t> deep(48 * 36);
    std::string error;
    ASSERT_TRUE(render_deep_indexes(past, deep.data(), 48, {}, nullptr, &error)) << error;
    expect_agrees(deep, indexes_of(direct_counts(past)), past, 15);

    // At zoom 1e16 a double cannot hold neighbouring pixels apart any more.
    const View far = make_view(1, spiral_p, spiral_q, "1e16", 3000);
    ASSERT_TRUE(engine::render_frame_indexes(double_view(far), 48, 36, doubles.data(), 48));
    const auto direct = indexes_of(direct_counts(far));
    const Agreement a = compare_indexes(doubles, direct, 48, 36);
    EXPECT_GT(a.differing * 10, a.total);
    ASSERT_TRUE(render_deep_indexes(far, deep.data(), 48));
    expect_agrees(deep, direct, far, 15);
}

TEST(Switch, FollowsTheSizeTheCentreAndSquarePixels) {
    View v = make_view(1, "0", "0", "1e9", 100, 1024, 768);
    EXPECT_FALSE(needs_deep(v));  // pixel 4 / 767 / 1e9 = 5.2e-12
    v.zoom = Decimal::from_double(1e10);
    EXPECT_TRUE(needs_deep(v));  // 5.2e-13
    v.width = 64;
    v.height = 48;
    EXPECT_FALSE(needs_deep(v));  // 8.5e-12
    v.p = Decimal::from_double(-20);
    EXPECT_TRUE(needs_deep(v));  // below 20 * 1e-12
    v.p = Decimal::from_double(0);
    v.width = 4096;
    v.height = 48;
    v.square = true;  // across as down: 8.5e-12
    EXPECT_FALSE(needs_deep(v));
    v.square = false;  // 5.4 / 4095 / 1e10 = 1.3e-13
    EXPECT_TRUE(needs_deep(v));
}

TEST(DeepPath, RefusesTheFormulasWithoutOneAndBadViews) {
    View v = make_view(2, "0", "1", "1e20", 100);
    std::string why = deep_refusal(v);
    EXPECT_NE(why.find("\"Mandelbrot zX\" has no deep zoom"), std::string::npos) << why;
    EXPECT_NE(why.find("48x36"), std::string::npos) << why;
    v.fractaltype = 5;
    why = deep_refusal(v);
    EXPECT_NE(why.find("\"Mandelbrot cos\" has no deep zoom"), std::string::npos) << why;
    std::vector<std::uint32_t> counts;
    std::string error;
    EXPECT_FALSE(render_deep_counts(v, counts, {}, nullptr, &error));
    EXPECT_EQ(error, why);
    for (int formula : {1, 3, 4}) {
        v.fractaltype = formula;
        EXPECT_EQ(deep_refusal(v), "");
    }
    v.fractaltype = 1;
    v.iter = 2e9;
    EXPECT_NE(deep_refusal(v).find("iteration count"), std::string::npos);
    v.iter = 100;
    v.width = 1;
    EXPECT_NE(deep_refusal(v).find("picture size"), std::string::npos);
}

TEST(DeepPath, KeepsTheCapRuleOfTheFormulas) {
    // ITER 1 or less: every pixel at the cap; a fractional cap runs to the next whole step.
    View v = make_view(1, spiral_p, spiral_q, "1e30", 1);
    std::vector<std::uint32_t> counts;
    ASSERT_TRUE(render_deep_counts(v, counts));
    for (std::uint32_t k : counts) ASSERT_EQ(k, 0U);
    v.iter = 60.5;
    std::vector<std::uint32_t> half;
    ASSERT_TRUE(render_deep_counts(v, half));
    v.iter = 61;
    ASSERT_TRUE(render_deep_counts(v, counts));
    EXPECT_EQ(half, counts);
    long at_cap = 0;
    for (std::uint32_t k : counts) {
        EXPECT_LE(k, 60U);
        at_cap += k == 0;
    }
    EXPECT_GT(at_cap, 0);
}

TEST(DeepPath, TheSamePictureOnOneThreadOrManyAndAStopEndsIt) {
    const View v = make_view(1, spiral_p, spiral_q, "1e50", 3000, 96, 72);
    std::vector<std::uint32_t> many, one;
    Hooks hooks;
    long last_done = -1, total = 0;
    hooks.progress = [&](long done, long rows) {
        EXPECT_GE(done, last_done);
        last_done = done;
        total = rows;
    };
    Stats stats;
    ASSERT_TRUE(render_deep_counts(v, many, hooks, &stats));
    EXPECT_EQ(last_done, 72);
    EXPECT_EQ(total, 72);
    EXPECT_GE(stats.threads, 1);
    EXPECT_GT(stats.skipped, 0U);
    hooks = {};
    hooks.threads = 1;
    ASSERT_TRUE(render_deep_counts(v, one, hooks));
    EXPECT_EQ(many, one);

    std::atomic<bool> stop{true};
    hooks.stop = &stop;
    std::string error = "x";
    EXPECT_FALSE(render_deep_counts(v, one, hooks, nullptr, &error));
    EXPECT_EQ(error, "");
}

TEST(DeepPath, PixelCoordinatesFollowTheExplorersMapping) {
    // P - RANGEX/2 + x * RANGEX/MAXX, Q - RANGEY/2 + y * RANGEY/MAXY, Q growing downwards.
    View v = make_view(1, "-0.5", "0.25", "2", 50, 11, 5);
    EXPECT_EQ(pixel_text(v, 0, 0, false, 20), "-1.85");
    EXPECT_EQ(pixel_text(v, 10, 0, false, 20), "8.5e-1");
    EXPECT_EQ(pixel_text(v, 0, 0, true, 20), "-7.5e-1");
    EXPECT_EQ(pixel_text(v, 0, 4, true, 20), "1.25");
    EXPECT_EQ(pixel_text(v, 0, 1, true, 20), "-2.5e-1");
    v.square = true;  // height 2, width 2 * 10 / 4 = 5
    EXPECT_EQ(pixel_text(v, 0, 0, false, 20), "-3");
}

}  // namespace
}  // namespace vx::deep
