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
    long n = 0;  // steps done: the explorer's K
    long m = 0;  // where the pixel is on the reference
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

// The pixel's steps in doubles from `w` on, until it escapes (true, its count in
// `result`) or reaches the cap (true, `result` left at 0), or until its difference
// needs an exponent or it has gone some thousand steps (false, `w` where it is then,
// ready to go on). Inlined: a call for every stretch made pixels that escape
// at once half as slow again.
template <int Formula>
[[gnu::always_inline]] inline bool double_stretch(const Perturbation& k, double cx, double cy, Walk& w,
                                                  std::uint32_t& result) {
    const RefPoint* z = k.reference->z.data();
    const long last = k.reference->last();
    const long nmax = k.nmax;
    // The stretch's end stands in for the cap in each step's test; the cap itself is
    // tested only once that end is reached.
    const long until = std::min(nmax, w.n + look_every);
    long n = w.n, m = w.m;
    double dx = w.dx, dy = w.dy;
    std::uint64_t steps = 0, skipped = 0, rebases = 0;
    bool ended = true;
    while (true) {
        const BlaStep* s = k.bla != nullptr ? k.bla->find(m, dx * dx + dy * dy, nmax - n) : nullptr;
        if (s != nullptr) {
            const double nx = s->a11 * dx + s->a12 * dy + s->b11 * cx + s->b12 * cy;
            const double ny = s->a21 * dx + s->a22 * dy + s->b21 * cx + s->b22 * cy;
            dx = nx;
            dy = ny;
            m += s->length;
            n += s->length;
            skipped += static_cast<std::uint64_t>(s->length);
        } else {
            step<Formula>(dx, dy, z[m].x, z[m].y, cx, cy);
            ++m;
            ++n;
            ++steps;
        }
        const RefPoint& at = z[m];
        const double x = at.x + dx, y = at.y + dy;
        const double d2 = dx * dx + dy * dy;
        const bool passed = n >= until;
        if (passed && n >= nmax) break;
        // |Z + d|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) d) + |d|^2: exact to the last bit
        // even where the pixel is within a hair of the circle.
        if (!(at.outside + (2 * (at.x * dx + at.y * dy) + d2) < 0.0)) {
            result = static_cast<std::uint32_t>(n);
            break;
        }
        if (m == last || x * x + y * y < d2) {
            dx = x;
            dy = y;
            m = 0;
            ++rebases;
        }
        if (k.extended && std::fabs(dx) < ext_below && std::fabs(dy) < ext_below) {
            w.ex = dx;
            w.ey = dy;
            w.ext = true;
            ended = false;
            break;
        }
        if (passed) {
            ended = false;
            break;
        }
    }
    w.n = n;
    w.m = m;
    w.dx = dx;
    w.dy = dy;
    w.counters.steps += steps;
    w.counters.skipped += skipped;
    w.counters.rebases += rebases;
    return ended;
}

// The same with the difference held with an exponent of its own, until it is back in
// the range of doubles.
template <int Formula>
[[gnu::always_inline]] inline bool extended_stretch(const Perturbation& k, const FloatExp& cxe, const FloatExp& cye,
                                                    Walk& w, std::uint32_t& result) {
    const RefPoint* z = k.reference->z.data();
    const FloatExp* zx = k.reference->ext_x.data();
    const FloatExp* zy = k.reference->ext_y.data();
    const long last = k.reference->last();
    const long nmax = k.nmax;
    const long until = std::min(nmax, w.n + look_every);
    long n = w.n, m = w.m;
    FloatExp ex = w.ex, ey = w.ey;
    std::uint64_t steps = 0, skipped = 0, rebases = 0;
    bool ended = true;
    while (true) {
        // A difference this small is far inside every map's radius; the maps' own
        // numbers are plain doubles, only the difference and the offset need exponents.
        const BlaStep* s = k.bla != nullptr ? k.bla->find(m, (ex * ex + ey * ey).to_double(), nmax - n) : nullptr;
        if (s != nullptr) {
            const FloatExp nx = ex * s->a11 + ey * s->a12 + cxe * s->b11 + cye * s->b12;
            const FloatExp ny = ex * s->a21 + ey * s->a22 + cxe * s->b21 + cye * s->b22;
            ex = nx;
            ey = ny;
            m += s->length;
            n += s->length;
            skipped += static_cast<std::uint64_t>(s->length);
        } else {
            step<Formula>(ex, ey, zx[m], zy[m], cxe, cye);
            ++m;
            ++n;
            ++steps;
        }
        const FloatExp fx = zx[m] + ex, fy = zy[m] + ey;
        const bool passed = n >= until;
        if (passed && n >= nmax) break;
        // |Z + d|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) d) + |d|^2, the last below any double here.
        if (!(z[m].outside + 2 * (z[m].x * ex.to_double() + z[m].y * ey.to_double()) < 0.0)) {
            result = static_cast<std::uint32_t>(n);
            break;
        }
        if (m == last || less_magnitude(fx * fx + fy * fy, ex * ex + ey * ey)) {
            ex = fx;
            ey = fy;
            m = 0;
            ++rebases;
        }
        if (std::max(ex.e, ey.e) > double_above_exponent) {
            w.dx = ex.to_double();
            w.dy = ey.to_double();
            w.ext = false;
            ended = false;
            break;
        }
        if (passed) {
            ended = false;
            break;
        }
    }
    w.n = n;
    w.m = m;
    w.ex = ex;
    w.ey = ey;
    w.counters.steps += steps;
    w.counters.skipped += skipped;
    w.counters.rebases += rebases;
    return ended;
}

// A pixel at a cap of a billion may run for seconds on its own, so it looks at the stop
// flag between its stretches. The stretches in doubles and with exponents are loops of
// their own so that neither keeps the other's values in registers: in one loop a look
// every 4096 steps pushed part of the difference into memory and cost "Mandelbrot z4" a
// sixth of its time; in two, with their looks, no view takes longer than the one loop
// did without, and most a tenth to a fifth less.
template <int Formula>
bool count(const Perturbation& k, const FloatExp& cxe, const FloatExp& cye, PixelCounters& counters,
           std::uint32_t& count_out) {
    const double cx = cxe.to_double(), cy = cye.to_double();
    Walk w;
    w.ext = k.extended;
    std::uint32_t result = 0;
    while (!(w.ext ? extended_stretch<Formula>(k, cxe, cye, w, result)
                   : double_stretch<Formula>(k, cx, cy, w, result)))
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
