#include "engine/kernels.h"

#include <bit>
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

// An orbit of a formula with library calls, a step at a time.
struct LibraryOrbit {
    double p1 = 0.0, q1 = 0.0;
    double x = 0.0, y = 0.0, m = 0.0;
    std::uint64_t k = 0;
    Repeats repeats;
    std::ptrdiff_t at = -1;  // the point's place in the rows; -1 for none
};

// The steps of those formulas, with the calls and the arithmetic of the reference (each
// call made once where the reference repeats it): true when the step escaped.
struct ZxStep {
    double g;
    bool operator()(LibraryOrbit& o) const {
        const double r = std::sqrt(o.m);  // X*X + Y*Y is the M of the step before
        const double f = o.x != 0 ? std::atan2(o.y, o.x) : 0.0;
        const double power = std::pow(r, g);
        const double a = power * std::cos(g * f) + o.p1;
        const double b = power * std::sin(g * f) + o.q1;
        o.x = a;
        o.y = b;
        o.m = o.x * o.x + o.y * o.y;
        return !(o.m < 4.0);
    }
};

struct CosStep {
    bool share_expm1;
    bool operator()(LibraryOrbit& o) const {
        const double cx = std::cos(o.x), sx = std::sin(o.x);
        const Hyperbolic h = share_expm1 ? cosh_sinh_shared(o.y) : Hyperbolic{std::cosh(o.y), std::sinh(o.y)};
        const double a = o.p1 * cx * h.cosh + o.q1 * sx * h.sinh;
        const double b = o.q1 * cx * h.cosh - o.p1 * sx * h.sinh;
        o.x = a;
        o.y = b;
        return !(o.y > -4.0 && o.y < 4.0);
    }
};

// One step of the orbit: true when it ended, its count and steps written.
template <class Step>
bool advance(LibraryOrbit& o, const Step& step, std::uint64_t last, std::uint32_t& count, std::uint32_t& steps) {
    ++o.k;
    if (step(o)) return orbit_ended(o.k, true, last, count, steps);
    if (o.k >= last || o.repeats.seen(o.x, o.y)) return orbit_ended(o.k, false, last, count, steps);
    return false;
}

// Every point of the rows, two orbits side by side: each step of these formulas waits
// for the library calls of the step before, which leaves most of the processor idle
// while one orbit runs; a second orbit fills it. False when the stop flag ended the rows
// first.
template <class Step>
bool count_library_rows(const double* p1, int n, const double* q1, int rows, std::uint64_t last, const Step& step,
                        const std::atomic<bool>* stop, std::uint32_t* counts, std::uint32_t* steps) {
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(rows) * n;
    std::ptrdiff_t next = 0;
    std::uint32_t ignored = 0;
    const auto begin = [&](LibraryOrbit& o) {
        o = LibraryOrbit{};
        if (next == total) return;
        o.at = next++;
        o.p1 = p1[o.at % n];
        o.q1 = q1[o.at / n];
    };
    // False when the orbit had no point left to run.
    const auto go_on = [&](LibraryOrbit& o) {
        if (o.at < 0) return false;
        if (advance(o, step, last, counts[o.at], steps != nullptr ? steps[o.at] : ignored)) begin(o);
        return true;
    };
    LibraryOrbit one, two;
    begin(one);
    begin(two);
    for (std::uint64_t turn = 1;; ++turn) {
        const bool ran_one = go_on(one);
        const bool ran_two = go_on(two);
        if (!ran_one && !ran_two) return true;
        if (turn % steps_per_look == 0 && raised(stop)) return false;
    }
}

// Where the maths library takes cosh and sinh from the same expm1: the high words of |Y|
// from the first up to the end, 2^-28 <= |Y| < 0.3466.
constexpr std::uint32_t shared_from_high = 0x3e300000U;
constexpr std::uint32_t shared_end_high = 0x3fd62e43U;

constexpr double with_high_word(std::uint32_t high) { return std::bit_cast<double>(std::uint64_t{high} << 32); }

}  // namespace

// The maths library takes cosh and sinh of a small |y| from the same t = expm1(|y|):
// cosh = 1 + t*t / (2(1 + t)) and sinh = ±(2t - t*t / (1 + t)) / 2. Here t is taken once,
// which saves a call and both calls' wrappers on the steps whose Y is small (most of
// them). The quotient by 2(1 + t) is the one by 1 + t halved, exactly. Used only where it
// gives the library's bits (share_expm1_checked).
Hyperbolic cosh_sinh_shared(double y) {
    const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(y) >> 32) & 0x7fffffffU;
    if (high < shared_from_high || high >= shared_end_high) return {std::cosh(y), std::sinh(y)};
    const double t = std::expm1(std::fabs(y));
    const double q = t * t / (t + 1.0);
    const double half = std::signbit(y) ? -0.5 : 0.5;
    return {1.0 + 0.5 * q, half * ((t + t) - q)};
}

// Whether cosh_sinh_shared gives this maths library's bits: checked once on the edges
// of its range and on values spread over it, both signs.
bool share_expm1_checked() {
    static const bool same = [] {
        const auto agrees = [](double y) {
            const Hyperbolic h = cosh_sinh_shared(y);
            return same_bits(h.cosh, std::cosh(y)) && same_bits(h.sinh, std::sinh(y));
        };
        const double low = with_high_word(shared_from_high), high = with_high_word(shared_end_high);
        for (const double edge : {low, std::nextafter(low, 0.0), high, std::nextafter(high, 0.0)})
            if (!agrees(edge) || !agrees(-edge)) return false;
        std::uint64_t bits = 0x9E3779B97F4A7C15U;
        for (int i = 0; i < 4096; ++i) {
            bits = bits * 6364136223846793005U + 1442695040888963407U;
            const double along = static_cast<double>(bits >> 11) * 0x1p-53;  // [0, 1)
            const double y = low * std::pow(high / low, along);              // spread over the octaves
            if (!agrees(y) || !agrees(-y)) return false;
        }
        return true;
    }();
    return same;
}

bool count_rows_scalar(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                       std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left) {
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

bool count_rows_with(KernelPath path, int fractaltype, const double* p1, int n, const double* q1, int rows, double iter,
                     double g, std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps,
                     StepsLeft* left) {
    if (n <= 0 || rows <= 0) return true;
    if (kernel_paths::raised(stop)) return false;
    std::uint32_t fill = 0;
    if (fractaltype < mandel || fractaltype > mandel_cos) {
        fill = 0;  // the reference leaves K as it was: 0
    } else if (std::isnan(iter)) {
        fill = 1;  // one step, then neither K < ITER nor K >= ITER holds
    } else if (const std::uint64_t last = last_counted_step(iter); last > 0) {
        if (fractaltype == mandel_zx)
            return kernel_paths::count_library_rows(p1, n, q1, rows, last, kernel_paths::ZxStep{g}, stop, counts,
                                                    steps);
        if (fractaltype == mandel_cos) {
            const kernel_paths::CosStep step{kernel_paths::share_expm1_checked()};
            return kernel_paths::count_library_rows(p1, n, q1, rows, last, step, stop, counts, steps);
        }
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

bool count_points_with(KernelPath path, int fractaltype, const double* p1, int n, double q1, double iter, double g,
                       std::uint32_t* counts, const std::atomic<bool>* stop) {
    return count_rows_with(path, fractaltype, p1, n, &q1, 1, iter, g, counts, stop);
}

bool count_points(int fractaltype, const double* p1, int n, double q1, double iter, double g, std::uint32_t* counts,
                  const std::atomic<bool>* stop) {
    return count_rows_with(best_path(), fractaltype, p1, n, &q1, 1, iter, g, counts, stop);
}

bool count_rows(int fractaltype, const double* p1, int n, const double* q1, int rows, double iter, double g,
                std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left) {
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
