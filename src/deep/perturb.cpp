#include "deep/perturb.h"

#include <algorithm>
#include <cmath>

#include "deep/deep.h"

namespace vx::deep {

namespace {

// Steps of a pixel between two looks at the stop flag.
constexpr long look_every = 4096;

// Where a pixel is between two stretches of its steps.
struct Walk {
    long n = 0;             // steps done: the explorer's K
    long m = 0;             // where the pixel is on the reference
    double dx = 0, dy = 0;  // its difference from the reference, in doubles
    FloatExp ex, ey;        // the same while it needs an exponent of its own
    bool ext = false;       // which of the two holds it
    PixelCounters counters;
};

// One step of the difference d from the reference point Z, for the pixel's offset c:
// the new difference (Z + d)' - Z' with the powers of Z taken out, so that nothing of
// the size of Z meets the small d. Written once for doubles and for FloatExp.
template <int Formula, class T>
inline void step(T& dx, T& dy, const T& zx, const T& zy, const T& cx, const T& cy) {
    if constexpr (Formula == formula_z4) {
        // (Z + d)^4 - Z^4 = d (((d + 4Z) d + 6Z^2) d + 4Z^3)
        const T z2x = zx * zx - zy * zy, z2y = zx * zy * 2.0;
        const T z3x = z2x * zx - z2y * zy, z3y = z2x * zy + z2y * zx;
        T tx = dx + zx * 4.0, ty = dy + zy * 4.0;
        T ux = tx * dx - ty * dy + z2x * 6.0, uy = tx * dy + ty * dx + z2y * 6.0;
        tx = ux * dx - uy * dy + z3x * 4.0;
        ty = ux * dy + uy * dx + z3y * 4.0;
        const T nx = tx * dx - ty * dy + cx;
        const T ny = tx * dy + ty * dx + cy;
        dx = nx;
        dy = ny;
    } else {
        // Real part (2X + x)x - (2Y + y)y; imaginary part k((X + x)y + xY), k = 2 or 3.
        constexpr double k = Formula == formula_fun ? 3.0 : 2.0;
        const T nx = (zx * 2.0 + dx) * dx - (zy * 2.0 + dy) * dy + cx;
        const T ny = ((zx + dx) * dy + dx * zy) * k + cy;
        dx = nx;
        dy = ny;
    }
}

// What sets the two kinds of difference apart, for the one loop below: where the
// reference's values and the difference are kept, the escape test, the comparison
// that rebases and when the difference moves to the other kind.
template <class T>
struct Kind;

template <>
struct Kind<double> {
    const RefPoint* z;
    explicit Kind(const ReferenceOrbit& orbit) : z(orbit.z.data()) {}
    double x(long m) const { return z[m].x; }
    double y(long m) const { return z[m].y; }

    static void take(const Walk& w, double& dx, double& dy) {
        dx = w.dx;
        dy = w.dy;
    }
    static void keep(Walk& w, double dx, double dy) {
        w.dx = dx;
        w.dy = dy;
    }
    static double squared(double dx, double dy) { return dx * dx + dy * dy; }
    // |Z + d|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) d) + |d|^2: exact to the last bit
    // even where the pixel is within a hair of the circle.
    static bool escaped(const RefPoint& at, double dx, double dy) {
        return !(at.outside + (2 * (at.x * dx + at.y * dy) + (dx * dx + dy * dy)) < 0.0);
    }
    static bool nearer_zero(double x, double y, double dx, double dy) { return x * x + y * y < dx * dx + dy * dy; }
    // So small that its square and products would lose bits: on with an exponent of its own.
    static bool hand_over(const Perturbation& k, Walk& w, double dx, double dy) {
        if (!(k.extended && std::fabs(dx) < ext_below && std::fabs(dy) < ext_below)) return false;
        w.ex = dx;
        w.ey = dy;
        w.ext = true;
        return true;
    }
};

template <>
struct Kind<FloatExp> {
    const FloatExp* zx;
    const FloatExp* zy;
    explicit Kind(const ReferenceOrbit& orbit) : zx(orbit.ext_x.data()), zy(orbit.ext_y.data()) {}
    const FloatExp& x(long m) const { return zx[m]; }
    const FloatExp& y(long m) const { return zy[m]; }

    static void take(const Walk& w, FloatExp& ex, FloatExp& ey) {
        ex = w.ex;
        ey = w.ey;
    }
    static void keep(Walk& w, const FloatExp& ex, const FloatExp& ey) {
        w.ex = ex;
        w.ey = ey;
    }
    // A difference this small is far inside every map's radius; the maps' own
    // numbers are plain doubles, only the difference and the offset need exponents.
    static double squared(const FloatExp& ex, const FloatExp& ey) { return (ex * ex + ey * ey).to_double(); }
    // |Z + d|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) d) + |d|^2, the last below any double here.
    static bool escaped(const RefPoint& at, const FloatExp& ex, const FloatExp& ey) {
        return !(at.outside + 2 * (at.x * ex.to_double() + at.y * ey.to_double()) < 0.0);
    }
    static bool nearer_zero(const FloatExp& x, const FloatExp& y, const FloatExp& ex, const FloatExp& ey) {
        return less_magnitude(x * x + y * y, ex * ex + ey * ey);
    }
    // Back in the range of doubles: on in doubles, which are faster.
    static bool hand_over(const Perturbation&, Walk& w, const FloatExp& ex, const FloatExp& ey) {
        if (!(std::max(ex.e, ey.e) > double_above_exponent)) return false;
        w.dx = ex.to_double();
        w.dy = ey.to_double();
        w.ext = false;
        return true;
    }
};

// The pixel's steps from `w` on, its difference held as T (double, or FloatExp while it
// needs an exponent of its own), until it escapes (true, its count in `result`) or
// reaches the cap (true, `result` left at 0), or until its difference moves to the
// other kind or it has gone some thousand steps (false, `w` where it is then, ready to
// go on). Inlined: a call for every stretch made pixels that escape at once half as
// slow again.
template <int Formula, class T>
[[gnu::always_inline]] inline bool stretch(const Perturbation& k, const T& cx, const T& cy, Walk& w,
                                           std::uint32_t& result) {
    using Numbers = Kind<T>;
    const RefPoint* z = k.reference->z.data();
    const Numbers orbit(*k.reference);
    const long last = k.reference->last();
    const long nmax = k.nmax;
    // The stretch's end stands in for the cap in each step's test; the cap itself is
    // tested only once that end is reached.
    const long until = std::min(nmax, w.n + look_every);
    long n = w.n, m = w.m;
    T dx, dy;
    Numbers::take(w, dx, dy);
    std::uint64_t steps = 0, skipped = 0, rebases = 0;
    bool ended = true;
    while (true) {
        const BlaStep* s = k.bla != nullptr ? k.bla->find(m, Numbers::squared(dx, dy), nmax - n) : nullptr;
        if (s != nullptr) {
            const T nx = dx * s->a11 + dy * s->a12 + cx * s->b11 + cy * s->b12;
            const T ny = dx * s->a21 + dy * s->a22 + cx * s->b21 + cy * s->b22;
            dx = nx;
            dy = ny;
            m += s->length;
            n += s->length;
            skipped += static_cast<std::uint64_t>(s->length);
        } else {
            step<Formula>(dx, dy, orbit.x(m), orbit.y(m), cx, cy);
            ++m;
            ++n;
            ++steps;
        }
        const T x = orbit.x(m) + dx, y = orbit.y(m) + dy;
        const bool passed = n >= until;
        if (passed && n >= nmax) break;
        if (Numbers::escaped(z[m], dx, dy)) {
            result = static_cast<std::uint32_t>(n);
            break;
        }
        if (m == last || Numbers::nearer_zero(x, y, dx, dy)) {
            dx = x;
            dy = y;
            m = 0;
            ++rebases;
        }
        if (Numbers::hand_over(k, w, dx, dy) || passed) {
            ended = false;
            break;
        }
    }
    w.n = n;
    w.m = m;
    Numbers::keep(w, dx, dy);
    w.counters.steps += steps;
    w.counters.skipped += skipped;
    w.counters.rebases += rebases;
    return ended;
}

// A pixel at a cap of a billion may run for seconds on its own, so it looks at the stop
// flag between its stretches. The stretches in doubles and with exponents are one loop
// made twice, once for each kind, so that neither keeps the other's values in registers:
// in one loop over both a look every 4096 steps pushed part of the difference into
// memory and cost "Mandelbrot z4" a sixth of its time; in two, with their looks, no view
// takes longer than the one loop did without, and most a tenth to a fifth less.
template <int Formula>
bool count(const Perturbation& k, const FloatExp& cxe, const FloatExp& cye, PixelCounters& counters,
           std::uint32_t& count_out) {
    const double cx = cxe.to_double(), cy = cye.to_double();
    Walk w;
    w.ext = k.extended;
    std::uint32_t result = 0;
    while (
        !(w.ext ? stretch<Formula, FloatExp>(k, cxe, cye, w, result) : stretch<Formula, double>(k, cx, cy, w, result)))
        if (k.stop != nullptr && k.stop->load(std::memory_order_relaxed)) return false;
    counters.steps += w.counters.steps;
    counters.skipped += w.counters.skipped;
    counters.rebases += w.counters.rebases;
    count_out = result;
    return true;
}

}  // namespace

bool perturbed_count(const Perturbation& k, const FloatExp& cx, const FloatExp& cy, PixelCounters& counters,
                     std::uint32_t& count_out) {
    switch (k.fractaltype) {
        case formula_z4: return count<formula_z4>(k, cx, cy, counters, count_out);
        case formula_fun: return count<formula_fun>(k, cx, cy, counters, count_out);
        default: return count<formula_mandel>(k, cx, cy, counters, count_out);
    }
}

}  // namespace vx::deep
