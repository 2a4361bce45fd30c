// The five escape-time formulas. For one point c = (P1, Q1) a formula iterates z from 0
// until it escapes or the cap ITER is reached, and leaves the number of steps in K
// (0 at the cap). These are the reference: every faster path gives exactly their counts.
#pragma once

namespace vx::engine {

// The iterate and results of one point, as the formulas leave them.
struct Orbit {
    double X = 0.0;
    double Y = 0.0;
    double A = 0.0;
    double B = 0.0;
    double M = 0.0;
    double K = 0.0;
};

// Formula numbers, as the renderers choose them by name.
enum FractalType : int { mandel = 1, mandel_zx = 2, mandel_z4 = 3, mandel_fun = 4, mandel_cos = 5 };

// One point of a formula: `orbit` comes in with the M to keep (the cos formula leaves it)
// and goes out as the formula leaves the globals.
void calc_mandel(double p1, double q1, double iter, Orbit& orbit);
void calc_mandel_zx(double p1, double q1, double iter, double g, Orbit& orbit);
void calc_mandel_z4(double p1, double q1, double iter, Orbit& orbit);
void calc_fun(double p1, double q1, double iter, Orbit& orbit);
void calc_cos(double p1, double q1, double iter, Orbit& orbit);
void calc_point(int fractaltype, double p1, double q1, double iter, double g, Orbit& orbit);

// The formula named by FRACTAL: compared with FRACTAL_1 .. FRACTAL_5 over 13 characters,
// the last match wins.
int fractal_type();

// The program's formulas on the globals P1, Q1, ITER, G -> X, Y, A, B, M, K.
void CALCMANDEL();
void CALCMANDELZ3();
void CALCMANDELZ4();
void CALCJULIA();
void CALCCEJULIA();
// Formula `fractaltype` at (p1, q1) with ITER and G, leaving X, Y, A, B, M, K as the
// formula does: the program's formulas, and the last point of a faster walk.
void calc_at(int fractaltype, double p1, double q1);

}  // namespace vx::engine
