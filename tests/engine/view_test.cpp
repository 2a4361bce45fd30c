/*
 * Checks the arithmetic that turns zoom and pointer position into a viewed rectangle, four
 * interleaved drawing passes and an iteration cap. Some helpers, such as plan_passes and
 * clicked_centre, are given all their inputs, while derive_view and the zoom steps work on shared
 * state. That state is reset before each test, and tests that read the rectangle call derive_view
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image_params.h"
#include "engine/passes.h"
#include "engine/program_state.h"
#include "engine/view.h"
#include "support/kit_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

class ViewTest : public KitTest {
protected:
    // Assigning fresh structs undoes what an earlier test left behind; the sequence test relies on
    // this for its starting cap of 50.
    void SetUp() override {
        KitTest::SetUp();
        image_params = ImageParams{};
        working_values = WorkingValues{};
    }
};

TEST_F(ViewTest, InitialViewSpansTheWholeSet) {
    derive_view();
    EXPECT_EQ(ZOOM2, 1.0);
    EXPECT_EQ(RANGEX, 5.4);
    EXPECT_EQ(RANGEY, 4.0);
    EXPECT_EQ(P1, -2.7);
    EXPECT_EQ(Q1, -2.0);
    const auto passes = plan_passes(P, Q, RANGEX, RANGEY, 639, 479);
    EXPECT_EQ(passes[0].columns.front(), -2.7);
    EXPECT_EQ(passes[0].rows.front(), -2.0);
    // The far corner is reached by additions: the formula's value up to rounding.
    EXPECT_NEAR(passes[1].columns.back(), 2.7, 1e-12);
    // The far corner belongs to passes[1] because that pass starts at column 1, row 1 and steps by
    // 2, so it reaches the odd maxima 639 and 479.
    EXPECT_NEAR(passes[1].rows.back(), 2.0, 1e-12);
}

TEST_F(ViewTest, PassesCoverEveryPixelOnce) {
    struct Size {
        int maxx, maxy;
    } sizes[] = {{319, 199}, {639, 479}, {799, 599}, {1023, 767}};
    for (const auto& s : sizes) {
        const auto passes = plan_passes(0, 0, 5.4, 4.0, s.maxx, s.maxy);
        std::vector<int> hits((s.maxx + 1) * (s.maxy + 1));
        for (const auto& pass : passes)
            for (std::size_t j = 0; j < pass.rows.size(); ++j)
                for (std::size_t i = 0; i < pass.columns.size(); ++i)
                    ++hits[(pass.first_row + 2 * j) * (s.maxx + 1) + pass.first_column + 2 * i];
        // Exactly 1 everywhere rules out both gaps and pixels drawn twice.
        EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(hits.size())) << s.maxx;
    }
    const auto passes = plan_passes(0, 0, 5.4, 4.0, 639, 479);
    EXPECT_EQ(passes[0].columns.size() * passes[0].rows.size(), 320U * 240U);
    EXPECT_EQ(passes[1].first_column, 1);
    EXPECT_EQ(passes[1].first_row, 1);
    EXPECT_EQ(passes[2].first_column, 0);
    EXPECT_EQ(passes[2].first_row, 1);
    EXPECT_EQ(passes[3].first_column, 1);
    EXPECT_EQ(passes[3].first_row, 0);
}

TEST_F(ViewTest, ClickedCentreIsHalfAPixelOffTheMiddle) {
    derive_view();
    // The middle pixel comes from integer division: 639 / 2 = 319 and 479 / 2 = 239. A click at
    // column 0 therefore gives about -2.696, not the view's edge at -2.7.
    const auto same = clicked_centre(319, 239, 639, 479, P, Q, RANGEX, RANGEY);
    EXPECT_EQ(same.p, 0.0);
    EXPECT_EQ(same.q, 0.0);
    const auto corner = clicked_centre(0, 0, 639, 479, P, Q, RANGEX, RANGEY);
    EXPECT_EQ(corner.p, -319 * RANGEX / 639);
    EXPECT_EQ(corner.q, -239 * RANGEY / 479);
}

TEST_F(ViewTest, ZoomInAndOutSequencesOfTheCap) {
    std::vector<int> in;
    for (int i = 0; i < 6; ++i) {
        in.push_back(static_cast<int>(ITER));
        zoom_in_at_pointer();
    }
    // The fraction is dropped at every step: 72 * 1.2 = 86.4 becomes 86, then 103.2 becomes 103.
    EXPECT_EQ(in, (std::vector<int>{50, 60, 72, 86, 103, 123}));
    ITER = 103;
    std::vector<int> out;
    for (int i = 0; i < 3; ++i) {
        zoom_out_at_pointer();
        out.push_back(static_cast<int>(ITER));
    }
    // Zooming out does not retrace those steps: 103 / 1.2 = 85.8 gives 85, not 86.
    EXPECT_EQ(out, (std::vector<int>{85, 70, 58}));
    for (int i = 0; i < 40; ++i) zoom_out_at_pointer();
    EXPECT_EQ(ITER, 0);  // ... 3, 2, 1, 0
    zoom_in_at_pointer();
    EXPECT_EQ(ITER, 0);  // 0 times the factor stays 0
    EXPECT_EQ(INTITER, 0);
}

TEST_F(ViewTest, ZoomAndCapBounds) {
    EXPECT_EQ(zoomed_in(70368744177664.0, 2), 70368744177664.0);  // 2^47 is not below 1e14
    // This doubles to about 7.04e13; doubling once more would give about 1.4e14, so the line above
    // expects no change.
    EXPECT_EQ(zoomed_in(35184372088832.0, 2), 70368744177664.0);
    EXPECT_EQ(iter_zoomed_in(999999999, 1.2), 999999999);
    EXPECT_EQ(iter_zoomed_in(100, 1.2), 120);
    // Fractions are cut, values too large for an int saturate and NaN becomes 0, since a plain
    // cast of the last two is undefined in C++.
    EXPECT_EQ(truncated_iter(72.9), 72);
    EXPECT_EQ(truncated_iter(1e300), 2147483647);
    EXPECT_EQ(truncated_iter(std::nan("")), 0);

    kit::RES640();
    ZOOM = 70368744177664.0;
    MOUSE_X = 0;
    MOUSE_Y = 0;
    derive_view();
    zoom_in_at_pointer();
    EXPECT_EQ(ZOOM, 70368744177664.0);
    // The cap still grows from 50 to 60 although the zoom itself is held at its limit.
    EXPECT_EQ(ITER, 60);
    EXPECT_LT(P, 0);  // the centre still moves
    // Zooming out has no lower bound on the zoom.
    ZOOM = 1;
    zoom_out_at_pointer();
    EXPECT_EQ(ZOOM, 0.5);
}

}  // namespace
}  // namespace vx::testing
