#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "deep/bla.h"
#include "deep/reference.h"

namespace vx::deep {
namespace {

using Complex = std::complex<long double>;

// One step of a pixel's difference d from reference point Z, for offset c, in long
// double: (Z + d)' - Z' for each formula, taken from the full values.
Complex exact_step(int fractaltype, Complex z, Complex d, Complex c) {
    auto map = [&](Complex w) {
        const long double x = w.real(), y = w.imag();
        switch (fractaltype) {
            case formula_z4: return w * w * w * w;
            case formula_fun: return Complex(x * x - y * y, 3 * x * y);
            default: return w * w;
        }
    };
    // Expanded so that the difference keeps its own bits: map(Z + d) - map(Z).
    const long double X = z.real(), Y = z.imag(), x = d.real(), y = d.imag();
    switch (fractaltype) {
        case formula_z4: {
            const Complex w = d;
            return w * (((w + 4.0L * z) * w + 6.0L * z * z) * w + 4.0L * z * z * z) + c;
        }
        case formula_fun: return Complex((2 * X + x) * x - (2 * Y + y) * y, 3 * ((X + x) * y + x * Y)) + c;
        default: (void)map; return Complex((2 * X + x) * x - (2 * Y + y) * y, 2 * ((X + x) * y + x * Y)) + c;
    }
}

struct Location {
    int fractaltype;
    const char* p;
    const char* q;
    double offset;  // the largest |c| of the picture
};

// Every map of the table, applied to differences inside its radius, against the steps
// it stands for taken one by one: the error stays within epsilon times the run's length
// times the size of the linear terms (and the rounding of the long double steps).
TEST(Bla, EveryMapStaysWithinItsErrorBound) {
    const Location locations[] = {
        {formula_mandel, "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26",
         "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1", 3e-50},
        {formula_mandel, "0", "1", 3e-30},
        {formula_z4, "-1.2599210498948731647672106072782283505702514647015079800819751121552996765139595", "0", 3e-20},
        {formula_fun, "-0.1", "0.1", 3e-30},
        {formula_fun, "-1.5", "0", 3e-20},
    };
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int index = 0;
    for (const Location& at : locations) {
        SCOPED_TRACE(index);
        Decimal p, q;
        std::string error;
        ASSERT_TRUE(Decimal::parse(at.p, p, error));
        ASSERT_TRUE(Decimal::parse(at.q, q, error));
        ReferenceOrbit orbit;
        ASSERT_TRUE(compute_reference(at.fractaltype, p, q, {}, {}, 300, 4000, false, nullptr, orbit));
        const Bla bla(at.fractaltype, orbit, at.offset);
        ASSERT_GE(bla.levels(), 4);
        long checked = 0;
        double worst = 0;
        for (int level = 1; level < bla.levels(); ++level) {
            for (int trial = 0; trial < 200; ++trial) {
                const long count = (orbit.last() - 1) >> level;
                if (count <= 0) break;
                const long m = 1 + static_cast<long>(unit(random) * static_cast<double>(count)) * (1L << level);
                const BlaStep* s = bla.at(level, m);
                ASSERT_NE(s, nullptr);
                ASSERT_EQ(s->length, 1L << level);
                if (s->radius <= 0) continue;
                const double angle = 6.283185307179586 * unit(random), size = unit(random) * s->radius;
                const double c_angle = 6.283185307179586 * unit(random), c_size = unit(random) * at.offset;
                const double dx = size * std::cos(angle), dy = size * std::sin(angle);
                const double cx = c_size * std::cos(c_angle), cy = c_size * std::sin(c_angle);
                Complex d(dx, dy);
                for (long j = m; j < m + s->length; ++j) {
                    const RefPoint& z = orbit.z[static_cast<std::size_t>(j)];
                    d = exact_step(at.fractaltype, Complex(z.x, z.y), d, Complex(cx, cy));
                }
                const double bx = s->a11 * dx + s->a12 * dy + s->b11 * cx + s->b12 * cy;
                const double by = s->a21 * dx + s->a22 * dy + s->b21 * cx + s->b22 * cy;
                // The size of the linear terms, |A||d| + |B||c| (Frobenius norms bound the stretch).
                const double a = std::sqrt(s->a11 * s->a11 + s->a12 * s->a12 + s->a21 * s->a21 + s->a22 * s->a22);
                const double b = std::sqrt(s->b11 * s->b11 + s->b12 * s->b12 + s->b21 * s->b21 + s->b22 * s->b22);
                const double scale = a * size + b * c_size;
                const double err = static_cast<double>(std::abs(Complex(bx, by) - d));
                const double bound = 4 * static_cast<double>(s->length) * bla_epsilon * scale;
                EXPECT_LE(err, bound) << "level " << level << " at " << m;
                worst = std::max(worst, err / bound);
                ++checked;
            }
        }
        EXPECT_GT(checked, 100);
        RecordProperty("worst_fraction_of_bound_" + std::to_string(index++), std::to_string(worst));
    }
}

// A pixel takes, at each reference step, the longest map of the table that starts there,
// fits in the steps it has left and whose radius holds its difference; no map at all
// when none does. A difference on or past a map's radius never gets it.
TEST(Bla, FindsTheLongestMapWhoseRadiusHoldsTheDifference) {
    Decimal p, q;
    std::string error;
    ASSERT_TRUE(Decimal::parse(
        "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26", p, error));
    ASSERT_TRUE(Decimal::parse("9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1",
                               q, error));
    ReferenceOrbit orbit;
    ASSERT_TRUE(compute_reference(formula_mandel, p, q, {}, {}, 300, 4000, false, nullptr, orbit));
    const Bla bla(formula_mandel, orbit, 3e-50);
    ASSERT_GE(bla.levels(), 4);
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long found = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const long m = 1 + static_cast<long>(unit(random) * static_cast<double>(orbit.last() - 1));
        const long room = 1 + static_cast<long>(unit(random) * 3000);
        // Differences around the radii that occur, a few of them exactly on one.
        const BlaStep* some = bla.at(1 + trial % (bla.levels() - 1), m);
        double d2 = std::pow(10.0, -120 + 100 * unit(random));
        if (trial % 7 == 0 && some != nullptr && some->radius > 0) d2 = some->radius * some->radius;
        const BlaStep* s = bla.find(m, d2, room);
        // The longest that would do, looked for one level at a time.
        const BlaStep* best = nullptr;
        for (int level = 1; level < bla.levels(); ++level) {
            if (((m - 1) & ((1L << level) - 1)) != 0 || (1L << level) > room) continue;
            const BlaStep* at = bla.at(level, m);
            if (at != nullptr && d2 < at->radius * at->radius) best = at;
        }
        ASSERT_EQ(s, best) << "step " << m << ", room " << room << ", |d|^2 " << d2;
        if (s != nullptr) {
            EXPECT_LT(d2, s->radius * s->radius);
            EXPECT_LE(s->length, room);
            ++found;
        }
    }
    EXPECT_GT(found, 1000);
}

TEST(Bla, NeverSkipsFromNearTheCircleAndRadiiOnlyShrinkWhenMerged) {
    EXPECT_EQ(single_step(formula_mandel, 2.0, 0.0, bla_epsilon).radius, 0.0);
    EXPECT_EQ(single_step(formula_mandel, 1.9999, 0.0, bla_epsilon).radius, 0.0);
    EXPECT_GT(single_step(formula_mandel, 1.5, 0.5, bla_epsilon).radius, 0.0);
    // At Z = 0 the linear part vanishes: nothing can be skipped.
    for (int formula : {formula_mandel, formula_z4, formula_fun})
        EXPECT_EQ(single_step(formula, 0.0, 0.0, bla_epsilon).radius, 0.0);
    const BlaStep x = single_step(formula_mandel, 0.3, -0.4, bla_epsilon);
    const BlaStep y = single_step(formula_mandel, -0.7, 0.2, bla_epsilon);
    const BlaStep z = merged(x, y, 1e-30);
    EXPECT_EQ(z.length, 2);
    EXPECT_LE(z.radius, x.radius);
    EXPECT_GT(z.radius, 0.0);
    // A picture wide enough that c alone leaves the second step's radius: no map.
    EXPECT_EQ(merged(x, y, 1.0).radius, 0.0);
    // A = A_y A_x, B = A_y B_x + B_y, for complex multipliers 2Z.
    const std::complex<double> ax(0.6, -0.8), ay(-1.4, 0.4);
    const std::complex<double> a = ay * ax, b = ay + 1.0;
    EXPECT_NEAR(z.a11, a.real(), 1e-15);
    EXPECT_NEAR(z.a21, a.imag(), 1e-15);
    EXPECT_NEAR(z.b11, b.real(), 1e-15);
    EXPECT_NEAR(z.b21, b.imag(), 1e-15);
}

}  // namespace
}  // namespace vx::deep
