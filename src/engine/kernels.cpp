#include "engine/kernels.h"

#include <cmath>

#include "engine/formulas.h"
#include "engine/kernels_engine.h"
#include "engine/kernels_paths.h"

namespace vx::engine {

namespace kernel_paths {
namespace {

// The lane engine on plain doubles, one per lane: for processors without SIMD that we
// know, and as the tests' third opinion.
struct Scalar {
    using Vec = double;
    using Mask = bool;
    using Count = std::int64_t;
    static constexpr int width = 1;

    static Vec load(const double* d) { return *d; }
    static void store(double* d, Vec a) { *d = a; }
    static Vec splat(double a) { return a; }
    static Vec zero() { return 0.0; }
    static Vec two() { return 2.0; }
    // Passes over NaN like maxpd: the first M that is not finite is infinite (a NaN
    // state needs an infinite square the step before), so no escape is missed.
    static Vec running_max(Vec m, Vec acc) { return m > acc ? m : acc; }
    static unsigned escaped(Vec a) { return !(a < 4.0); }
    static unsigned same(Vec x, Vec sx, Vec y, Vec sy) { return same_bits(x, sx) && same_bits(y, sy); }

    static Mask not_after(Vec a, Vec b) { return a <= b; }
    static Vec select(Mask m, Vec a, Vec b) { return m ? a : b; }
    static Mask lanes(unsigned bits) { return (bits & 1U) != 0; }
    static Vec expand(const double* from, unsigned take, Vec into) { return (take & 1U) != 0 ? *from : into; }
    static Mask escape_mask(Vec m) { return !(m < 4.0); }
    static Vec poison(Vec x, Mask m) { return m ? __builtin_nan("") : x; }
    static Mask both(Mask a, Mask b) { return a && b; }
    static unsigned bits(Mask a) { return a; }
    static Count no_steps() { return 0; }
    static Count count_alive(Count c, Mask a) { return c + a; }
    static void store_counts(std::int64_t* d, Count c) { *d = c; }
};

// Brent's search for an exact repeat of the state (X, Y): every state is compared with
// the one saved at the last power of two of steps (the first saved state is z = 0), and
// with the state just before it, so that an orbit that settles on a fixed point (most
// of the inside of these formulas) ends at once rather than at the next save.
class Repeats {
public:
    bool seen(double x, double y) {
        if (same_bits(x, x_) && same_bits(y, y_)) return true;
        if (same_bits(x, last_x_) && same_bits(y, last_y_)) return true;
        last_x_ = x;
        last_y_ = y;
        if (++since_ == power_) {
            x_ = x;
            y_ = y;
            power_ *= 2;
            since_ = 0;
        }
        return false;
    }

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double last_x_ = 0.0;
    double last_y_ = 0.0;
    std::uint64_t power_ = 1;
    std::uint64_t since_ = 0;
};

// Steps between two looks at the stop flag in the one-point loops.
constexpr std::uint64_t steps_per_look = 4096;

bool raised(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// An orbit that ended at step k: escaped (counted k, or 0 past the cap) or stopped at the
// cap or at a repeat (0); it ran k steps either way.
bool orbit_ended(std::uint64_t k, bool escaped, std::uint64_t last, std::uint32_t& count, std::uint32_t& steps) {
    count = escaped && k <= last ? static_cast<std::uint32_t>(k) : 0;
    steps = static_cast<std::uint32_t>(k);
    return true;
}

// The formulas with library calls, one point at a time, with the calls and the
// arithmetic of the reference (each call made once where the reference repeats it).
// False when the stop flag ended the point first.
bool count_zx(double p1, double q1, double g, std::uint64_t last, const std::atomic<bool>* stop,
              std::uint32_t& count, std::uint32_t& steps) {
    double x = 0.0, y = 0.0, m = 0.0;
    Repeats repeats;
    for (std::uint64_t k = 1;; ++k) {
        const double r = std::sqrt(m);  // X*X + Y*Y is the M of the step before
        const double f = x != 0 ? std::atan2(y, x) : 0.0;
        const double power = std::pow(r, g);
        const double a = power * std::cos(g * f) + p1;
        const double b = power * std::sin(g * f) + q1;
        x = a;
        y = b;
        m = x * x + y * y;
        if (!(m < 4.0)) return orbit_ended(k, true, last, count, steps);
        if (k >= last || repeats.seen(x, y)) return orbit_ended(k, false, last, count, steps);
        if (k % steps_per_look == 0 && raised(stop)) return false;
    }
}

bool count_cos(double p1, double q1, std::uint64_t last, const std::atomic<bool>* stop, std::uint32_t& count, std::uint32_t& steps) {
    double x = 0.0, y = 0.0;
    Repeats repeats;
    for (std::uint64_t k = 1;; ++k) {
        const double cx = std::cos(x), chy = std::cosh(y), sx = std::sin(x), shy = std::sinh(y);
        const double a = p1 * cx * chy + q1 * sx * shy;
        const double b = q1 * cx * chy - p1 * sx * shy;
        x = a;
        y = b;
        if (!(y > -4.0 && y < 4.0)) return orbit_ended(k, true, last, count, steps);
        if (k >= last || repeats.seen(x, y)) return orbit_ended(k, false, last, count, steps);
        if (k % steps_per_look == 0 && raised(stop)) return false;
    }
}

}  // namespace

bool count_rows_scalar(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                       std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, double* left) {
    return count_rows_on<Scalar, scalar_shapes>(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
}

}  // namespace kernel_paths

namespace {

// The last step whose escape still counts: the reference keeps K only while K < ITER.
// 0 when even the first step reaches the cap.
std::uint64_t last_counted_step(double iter) {
    if (!(iter > 1.0)) return 0;
    if (iter > 4294967296.0) return 0xFFFFFFFFU;
    return static_cast<std::uint64_t>(std::ceil(iter)) - 1;
}

KernelPath best_path() {
#if defined(__x86_64__)
    static const KernelPath path = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? KernelPath::avx2 : KernelPath::sse2;
    }();
    return path;
#else
    return KernelPath::scalar;
#endif
}

// The one-point loop of a library-call formula over every point of the rows.
template <class One>
bool each_point(const double* p1, int n, const double* q1, int rows, std::uint32_t* counts, std::uint32_t* steps,
                One one) {
    std::uint32_t ignored = 0;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(r) * n + i;
            if (!one(p1[i], q1[r], counts[at], steps != nullptr ? steps[at] : ignored)) return false;
        }
    return true;
}

}  // namespace

bool kernel_path_available(KernelPath path) {
    switch (path) {
        case KernelPath::scalar: return true;
#if defined(__x86_64__)
        case KernelPath::sse2: return true;
        case KernelPath::avx2: return best_path() == KernelPath::avx2;
#endif
        default: return false;
    }
}

const char* kernel_path_name(KernelPath path) {
    switch (path) {
        case KernelPath::scalar: return "scalar";
        case KernelPath::sse2: return "sse2";
        case KernelPath::avx2: return "avx2";
    }
    return "scalar";
}

bool count_rows_with(KernelPath path, int fractaltype, const double* p1, int n, const double* q1, int rows,
                     double iter, double g, std::uint32_t* counts, const std::atomic<bool>* stop,
                     std::uint32_t* steps, double* left) {
    if (n <= 0 || rows <= 0) return true;
    if (kernel_paths::raised(stop)) return false;
    std::uint32_t fill = 0;
    if (fractaltype < mandel || fractaltype > mandel_cos) {
        fill = 0;  // the reference leaves K as it was: 0
    } else if (std::isnan(iter)) {
        fill = 1;  // one step, then neither K < ITER nor K >= ITER holds
    } else if (const std::uint64_t last = last_counted_step(iter); last > 0) {
        if (fractaltype == mandel_zx)
            return each_point(p1, n, q1, rows, counts, steps, [&](double p, double q, std::uint32_t& k, std::uint32_t& s) {
                return kernel_paths::count_zx(p, q, g, last, stop, k, s);
            });
        if (fractaltype == mandel_cos)
            return each_point(p1, n, q1, rows, counts, steps, [&](double p, double q, std::uint32_t& k, std::uint32_t& s) {
                return kernel_paths::count_cos(p, q, last, stop, k, s);
            });
        if (!kernel_path_available(path)) path = KernelPath::scalar;
        switch (path) {
#if defined(__x86_64__)
            case KernelPath::avx2:
                return kernel_paths::count_rows_avx2(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
            case KernelPath::sse2:
                return kernel_paths::count_rows_sse2(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
#endif
            default:
                return kernel_paths::count_rows_scalar(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
        }
    }
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(rows) * n; ++i) {
        counts[i] = fill;
        if (steps != nullptr) steps[i] = fill;
    }
    return true;
}

bool count_points_with(KernelPath path, int fractaltype, const double* p1, int n, double q1, double iter,
                       double g, std::uint32_t* counts, const std::atomic<bool>* stop) {
    return count_rows_with(path, fractaltype, p1, n, &q1, 1, iter, g, counts, stop);
}

bool count_points(int fractaltype, const double* p1, int n, double q1, double iter, double g,
                  std::uint32_t* counts, const std::atomic<bool>* stop) {
    return count_rows_with(best_path(), fractaltype, p1, n, &q1, 1, iter, g, counts, stop);
}

bool count_rows(int fractaltype, const double* p1, int n, const double* q1, int rows, double iter, double g,
                std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, double* left) {
    return count_rows_with(best_path(), fractaltype, p1, n, q1, rows, iter, g, counts, stop, steps, left);
}

LaneShape lane_shape(int fractaltype) {
    if (fractaltype == mandel_zx || fractaltype == mandel_cos) return {1, 1, 0, 1, 0.0};
    const bool z4 = fractaltype == mandel_z4;
    kernel_paths::PathShapes shapes = kernel_paths::scalar_shapes;
    // A stage-1 chunk's step over a step of all the lanes, as measured.
    double chunk_weight = 1.0;
#if defined(__x86_64__)
    if (best_path() == KernelPath::avx2) shapes = kernel_paths::avx2_shapes;
    if (best_path() == KernelPath::sse2) {
        shapes = kernel_paths::sse2_shapes;
        if (!z4) chunk_weight = 0.8;
    }
#endif
    const kernel_paths::Shape& s = z4 ? shapes.z4 : shapes.plain;
    return {s.vectors * shapes.width, s.block_steps, s.first_steps, s.stage_one_vectors * shapes.width, chunk_weight};
}

const char* kernel_name() { return kernel_path_name(best_path()); }

}  // namespace vx::engine
