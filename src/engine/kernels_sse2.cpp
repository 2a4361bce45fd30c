// The lane engine on SSE2, which every x86-64 has: two doubles per vector.
#if defined(__x86_64__)

#include <emmintrin.h>

#include "engine/formulas.h"
#include "engine/kernels_engine.h"
#include "engine/kernels_paths.h"

namespace vx::engine::kernel_paths {
namespace {

struct D2 {
    __m128d v;
};
inline D2 operator+(D2 a, D2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline D2 operator-(D2 a, D2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline D2 operator*(D2 a, D2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline D2 operator*(double a, D2 b) { return {_mm_mul_pd(_mm_set1_pd(a), b.v)}; }

struct Sse2 {
    using Vec = D2;
    using Mask = __m128d;  // all bits set in a lane that is still running
    using Count = __m128i;
    static constexpr int width = 2;

    static Vec load(const double* d) { return {_mm_load_pd(d)}; }
    static void store(double* d, Vec a) { _mm_store_pd(d, a.v); }
    static Vec splat(double a) { return {_mm_set1_pd(a)}; }
    static Vec zero() { return {_mm_setzero_pd()}; }
    // 2.0 in a register the compiler knows nothing of, so that 2.0 * X stays a product.
    static Vec two() {
        __m128d t = _mm_set1_pd(2.0);
        asm("" : "+x"(t));
        return {t};
    }
    // maxpd passes over NaN, which is safe: the first M that is not finite is infinite
    // (a NaN state needs an infinite square the step before), so no escape is missed.
    static Vec running_max(Vec m, Vec acc) { return {_mm_max_pd(m.v, acc.v)}; }
    static unsigned escaped(Vec a) {
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpnlt_pd(a.v, _mm_set1_pd(4.0))));
    }
    static unsigned same(Vec x, Vec sx, Vec y, Vec sy) {
        // No 64-bit compare before SSE4.1: all four 32-bit halves must match.
        const __m128i eq = _mm_and_si128(_mm_cmpeq_epi32(_mm_castpd_si128(x.v), _mm_castpd_si128(sx.v)),
                                         _mm_cmpeq_epi32(_mm_castpd_si128(y.v), _mm_castpd_si128(sy.v)));
        const __m128i both = _mm_and_si128(eq, _mm_shuffle_epi32(eq, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<unsigned>(_mm_movemask_pd(_mm_castsi128_pd(both)));
    }

    static Mask not_after(Vec a, Vec b) { return _mm_cmple_pd(a.v, b.v); }
    static Vec select(Mask m, Vec a, Vec b) { return {_mm_or_pd(_mm_and_pd(m, a.v), _mm_andnot_pd(m, b.v))}; }
    static Mask lanes(unsigned bits) {
        return _mm_castsi128_pd(
            _mm_set_epi64x(-static_cast<long long>(bits >> 1 & 1U), -static_cast<long long>(bits & 1U)));
    }
    static Vec expand(const double* from, unsigned take, Vec into) {
        // Lane 1 takes the first value when lane 0 takes none.
        const __m128d first = _mm_set1_pd(from[0]);
        const __m128d high = (take & 1U) != 0 ? _mm_set1_pd(from[1]) : first;
        return select(lanes(take), {_mm_unpacklo_pd(first, high)}, into);
    }
    static Mask escape_mask(Vec m) { return _mm_cmpnlt_pd(m.v, _mm_set1_pd(4.0)); }
    static Vec poison(Vec x, Mask m) { return {_mm_or_pd(x.v, m)}; }
    static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    static unsigned bits(Mask a) { return static_cast<unsigned>(_mm_movemask_pd(a)); }
    static Count no_steps() { return _mm_setzero_si128(); }
    // A lane's mask is -1 as an integer.
    static Count count_alive(Count c, Mask a) { return _mm_sub_epi64(c, _mm_castpd_si128(a)); }
    static void store_counts(std::int64_t* d, Count c) { _mm_store_si128(reinterpret_cast<__m128i*>(d), c); }
};

}  // namespace

bool count_rows_sse2(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                     std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left) {
    return count_rows_on<Sse2, sse2_shapes>(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
}

}  // namespace vx::engine::kernel_paths

#endif
