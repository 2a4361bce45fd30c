#include "engine/formulas.h"

#include <cmath>

#include "engine/image_params.h"

namespace vx::engine {

namespace {

// The frame all five formulas share: z from 0, one step of `step` (which forms A and B
// and sets the escape measure) until `escaped` or the cap, K = 0 at the cap.
template <typename Step, typename Escaped>
void iterate(double iter, Orbit& o, Step step, Escaped escaped) {
    o.K = 0;
    o.X = 0;
    o.Y = 0;
    do {
        step(o);
        o.X = o.A;
        o.Y = o.B;
        o.K = o.K + 1;
    } while (!escaped(o) && o.K < iter);
    if (o.K >= iter) o.K = 0;
}

// The escape test of the first four formulas, on the new iterate.
bool outside_circle(Orbit& o) {
    o.M = o.X * o.X + o.Y * o.Y;
    return !(o.M < 4.0);
}

}  // namespace

// Each formula keeps the order of products and sums as written: the faster paths
// repeat exactly these operations, so the counts agree bit for bit.

void calc_mandel(double p1, double q1, double iter, Orbit& orbit) {
    iterate(
        iter, orbit,
        [&](Orbit& o) {
            o.A = o.X * o.X - o.Y * o.Y + p1;
            o.B = 2.0 * o.X * o.Y + q1;
        },
        outside_circle);
}

void calc_mandel_zx(double p1, double q1, double iter, double g, Orbit& orbit) {
    iterate(
        iter, orbit,
        [&](Orbit& o) {
            const double r = std::sqrt(o.X * o.X + o.Y * o.Y);
            // On the imaginary axis too the angle is taken as 0.
            const double f = o.X != 0 ? std::atan2(o.Y, o.X) : 0.0;
            o.A = std::pow(r, g) * std::cos(g * f) + p1;
            o.B = std::pow(r, g) * std::sin(g * f) + q1;
        },
        outside_circle);
}

void calc_mandel_z4(double p1, double q1, double iter, Orbit& orbit) {
    iterate(
        iter, orbit,
        [&](Orbit& o) {
            const double x = o.X;
            const double y = o.Y;
            o.A = x * x * x * x - 6.0 * x * x * y * y + y * y * y * y + p1;
            o.B = 3.0 * x * x * x * y - x * y * y * y + x * x * x * y - 3.0 * x * y * y * y + q1;
        },
        outside_circle);
}

void calc_fun(double p1, double q1, double iter, Orbit& orbit) {
    iterate(
        iter, orbit,
        [&](Orbit& o) {
            o.A = o.X * o.X - o.Y * o.Y + p1;
            o.B = 3.0 * o.X * o.Y + q1;
        },
        outside_circle);
}

void calc_cos(double p1, double q1, double iter, Orbit& orbit) {
    iterate(
        iter, orbit,
        [&](Orbit& o) {
            o.A = p1 * std::cos(o.X) * std::cosh(o.Y) + q1 * std::sin(o.X) * std::sinh(o.Y);
            o.B = q1 * std::cos(o.X) * std::cosh(o.Y) - p1 * std::sin(o.X) * std::sinh(o.Y);
        },
        [](const Orbit& o) {
            return !(o.Y > -4.0 && o.Y < 4.0);  // only the imaginary part escapes; M is not formed
        });
}

void calc_point(int fractaltype, double p1, double q1, double iter, double g, Orbit& orbit) {
    switch (fractaltype) {
        case mandel: calc_mandel(p1, q1, iter, orbit); break;
        case mandel_zx: calc_mandel_zx(p1, q1, iter, g, orbit); break;
        case mandel_z4: calc_mandel_z4(p1, q1, iter, orbit); break;
        case mandel_fun: calc_fun(p1, q1, iter, orbit); break;
        case mandel_cos: calc_cos(p1, q1, iter, orbit); break;
        default: break;
    }
}

int fractal_type() {
    int type = 0;
    if (FRACTAL.compare(FRACTAL_1, 13) == 0) type = mandel;
    if (FRACTAL.compare(FRACTAL_2, 13) == 0) type = mandel_zx;
    if (FRACTAL.compare(FRACTAL_3, 13) == 0) type = mandel_z4;
    if (FRACTAL.compare(FRACTAL_4, 13) == 0) type = mandel_fun;
    if (FRACTAL.compare(FRACTAL_5, 13) == 0) type = mandel_cos;
    return type;
}

void calc_at(int fractaltype, double p1, double q1) {
    Orbit orbit{X, Y, A, B, M, K};
    calc_point(fractaltype, p1, q1, ITER, G, orbit);
    X = orbit.X;
    Y = orbit.Y;
    A = orbit.A;
    B = orbit.B;
    M = orbit.M;
    K = orbit.K;
}

void CALCMANDEL() { calc_at(mandel, P1, Q1); }
void CALCMANDELZ3() { calc_at(mandel_zx, P1, Q1); }
void CALCMANDELZ4() { calc_at(mandel_z4, P1, Q1); }
void CALCJULIA() { calc_at(mandel_fun, P1, Q1); }
void CALCCEJULIA() { calc_at(mandel_cos, P1, Q1); }

}  // namespace vx::engine
