#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/formulas.h"
#include "engine/image_params.h"
#include "support/scoped_value.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

TEST(Formulas, EdgeCases) {
    struct Case {
        int type;
        double p1, q1, iter, g;
        double k;
    } cases[] = {
        {mandel, 0, 0, 50, 1, 0},  // never escapes
        {mandel_zx, 0, 0, 50, 2.5, 0},  {mandel_z4, 0, 0, 50, 1, 0}, {mandel_fun, 0, 0, 50, 1, 0},
        {mandel_cos, 0, 0, 50, 1, 0},   {mandel, 3, 0, 50, 1, 1},  // first iterate (3, 0), M = 9
        {mandel, -2, 0, 50, 1, 1},                                 // M = 4 already counts as escaped
        {mandel_cos, 0, 5, 50, 1, 1},                              // c cos 0 = (0, 5)
        {mandel_cos, 0, 3.9, 50, 1, 2},                            // goes on past the first step
        {mandel, 0.3, 0.5, 1, 1, 0},                               // K = 1 is not below ITER = 1
        {mandel, 3, 0, 1, 1, 0},                                   // escapes on the step that reaches the cap
        {mandel, 3, 0, 0, 1, 0},                                   // a cap of 0 still runs one step
        {mandel, 0, 0, 10.5, 1, 0},     {mandel, 1, 1, 50, 1, 2},    {mandel_fun, 1, 1, 50, 1, 2},
        {mandel_z4, 1, 0, 50, 1, 2},  // 1, 2
        {mandel_zx, 3, 0, 50, 1, 1},
    };
    for (const auto& c : cases) {
        Orbit orbit;
        calc_point(c.type, c.p1, c.q1, c.iter, c.g, orbit);
        EXPECT_EQ(orbit.K, c.k) << c.type << " at (" << c.p1 << ", " << c.q1 << ") cap " << c.iter;
    }
}

TEST(Formulas, FractionalCapRunsToTheNextWholeStep) {
    // A point that escapes after exactly 11 steps: counted under a cap of 11.5, not under 11.
    double p1 = 0.0;
    for (double x = 0.26; x < 0.5; x += 0.0001) {
        Orbit orbit;
        calc_mandel(x, 0, 1000, orbit);
        if (orbit.K == 11) {
            p1 = x;
            break;
        }
    }
    ASSERT_NE(p1, 0.0);
    Orbit orbit;
    calc_mandel(p1, 0, 11.5, orbit);
    EXPECT_EQ(orbit.K, 11);
    calc_mandel(p1, 0, 11, orbit);
    EXPECT_EQ(orbit.K, 0);
    calc_mandel(p1, 0, 10.5, orbit);
    EXPECT_EQ(orbit.K, 0);
}

TEST(Formulas, LeaveTheLastIterate) {
    Orbit orbit;
    calc_mandel(1, 1, 50, orbit);  // (1, 1), then (1, 3)
    EXPECT_EQ(orbit.X, 1);
    EXPECT_EQ(orbit.Y, 3);
    EXPECT_EQ(orbit.A, 1);
    EXPECT_EQ(orbit.B, 3);
    EXPECT_EQ(orbit.M, 10);
    orbit.M = 123;
    calc_cos(0, 5, 50, orbit);
    EXPECT_EQ(orbit.M, 123);  // the cos formula has no M of its own
    EXPECT_EQ(orbit.Y, 5);
}

TEST(Formulas, ExponentTwoDrawsThePlainPicture) {
    // The polar form at G = 2 steps like z*z + c to rounding, and across this view every
    // count is the same as the plain formula's.
    for (double p = -2.0; p < 0.6; p += 0.1)
        for (double q = -1.2; q < 1.2; q += 0.1) {
            Orbit plain, polar;
            calc_mandel(p, q, 40, plain);
            calc_mandel_zx(p, q, 40, 2.0, polar);
            EXPECT_EQ(polar.K, plain.K) << "at (" << p << ", " << q << ")";
            for (const double steps : {1.0, 2.0, 3.0}) {
                calc_mandel(p, q, steps, plain);
                calc_mandel_zx(p, q, steps, 2.0, polar);
                const double size = std::max(1.0, std::hypot(plain.X, plain.Y));
                EXPECT_NEAR(polar.X, plain.X, 1e-12 * size) << "step " << steps << " at (" << p << ", " << q << ")";
                EXPECT_NEAR(polar.Y, plain.Y, 1e-12 * size) << "step " << steps << " at (" << p << ", " << q << ")";
            }
        }
}

TEST(Formulas, ExponentFormTakesTheAngleAsZeroOnTheImaginaryAxis) {
    // c = (0, 0.5): the first iterate (0, 0.5) has X = 0, so its square is taken at angle 0,
    // (0.25, 0) instead of (-0.25, 0), and the second iterate is (0.25, 0.5).
    Orbit plain, polar;
    calc_mandel(0, 0.5, 2, plain);
    calc_mandel_zx(0, 0.5, 2, 2.0, polar);
    EXPECT_EQ(plain.X, -0.25);
    EXPECT_EQ(polar.X, 0.25);
    EXPECT_EQ(polar.Y, 0.5);
}

TEST(Formulas, TypeChosenByName) {
    const ScopedValue<ImageParams> pinned(image_params, image_params);
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"Mandelbrot    ", 1}, {"Mandelbrot zX ", 2}, {"Mandelbrot z4 ", 3},
                 {"Mandelbrot fun", 4}, {"Mandelbrot cos", 5}, {"Mandelbrot cosh", 5},  // 13 characters decide
                 {"Julia", 0}};
    for (const auto& c : cases) {
        FRACTAL.assign(c.name);
        EXPECT_EQ(fractal_type(), c.type) << c.name;
    }
}

TEST(Formulas, GlobalShellsWorkOnTheGlobals) {
    const ScopedValue<WorkingValues> pinned(working_values, working_values);
    const ScopedValue<double> iterations(ITER, 50);
    P1 = 3;
    Q1 = 0;
    CALCMANDEL();
    EXPECT_EQ(K, 1);
    EXPECT_EQ(X, 3);
    EXPECT_EQ(M, 9);
}

}  // namespace
}  // namespace vx::testing
