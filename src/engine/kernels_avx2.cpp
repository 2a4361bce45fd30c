// The lane engine on AVX2: four doubles per vector. This file is compiled with -mavx2
// and runs only where the processor has it (kernels.cpp asks). No FMA: every product
// and sum is rounded on its own, as in the reference.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/formulas.h"
#include "engine/kernels_engine.h"
#include "engine/kernels_paths.h"

namespace vx::engine::kernel_paths {
namespace {

struct D4 {
    __m256d v;
};
inline D4 operator+(D4 a, D4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline D4 operator-(D4 a, D4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline D4 operator*(D4 a, D4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline D4 operator*(double a, D4 b) { return {_mm256_mul_pd(_mm256_set1_pd(a), b.v)}; }

struct Avx2 {
    using Vec = D4;
    using Mask = __m256d;  // all bits set in a lane that is still running
    using Count = __m256i;
    static constexpr int width = 4;

    static Vec load(const double* d) { return {_mm256_load_pd(d)}; }
    static void store(double* d, Vec a) { _mm256_store_pd(d, a.v); }
    static Vec splat(double a) { return {_mm256_set1_pd(a)}; }
    static Vec zero() { return {_mm256_setzero_pd()}; }
    static Vec max(Vec m, Vec acc) { return {_mm256_max_pd(m.v, acc.v)}; }
    static unsigned escaped(Vec acc) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(acc.v, _mm256_set1_pd(4.0), _CMP_NLT_UQ)));
    }
    static unsigned same(Vec a, const double* d) {
        const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(d));
        const __m256i eq = _mm256_cmpeq_epi64(_mm256_castpd_si256(a.v), b);
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(eq)));
    }

    // The first of `count` values (a multiple of 4) `stride` apart that is not below 4.
    static int first_not_below_four(const double* d, int stride, int count) {
        const __m128i at = _mm_setr_epi32(0, stride, 2 * stride, 3 * stride);
        unsigned bits = 0;
        for (int t = 0; t < count; t += 4) {
            const __m256d v = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), d + t * stride, at,
                                                       _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
            bits |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_set1_pd(4.0), _CMP_NLT_UQ))) << t;
        }
        return bits != 0 ? __builtin_ctz(bits) : count;
    }
    static unsigned not_after(Vec a, Vec b) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)));
    }
    static Mask all_alive() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }
    static Mask below_four(Vec m) { return _mm256_cmp_pd(m.v, _mm256_set1_pd(4.0), _CMP_LT_OQ); }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    static unsigned bits(Mask a) { return static_cast<unsigned>(_mm256_movemask_pd(a)); }
    static Count no_steps() { return _mm256_setzero_si256(); }
    // A running lane's mask is -1 as an integer.
    static Count count_alive(Count c, Mask a) { return _mm256_sub_epi64(c, _mm256_castpd_si256(a)); }
    static void store_counts(std::int64_t* d, Count c) { _mm256_store_si256(reinterpret_cast<__m256i*>(d), c); }
};

}  // namespace

void count_row_avx2(int fractaltype, const double* p1, int n, double q1, std::uint64_t last,
                    std::uint32_t* counts) {
    // Shapes as measured with vorbelix-bench: five vectors side by side in stage 2 (the
    // step's chain is about as long as five vectors' arithmetic), blocks of 16 steps.
    switch (fractaltype) {
        case mandel: Rows<Avx2, Mandel, Shape<3, 5, 16, 16>>::count(p1, n, q1, last, counts); break;
        case mandel_fun: Rows<Avx2, Fun, Shape<3, 5, 16, 16>>::count(p1, n, q1, last, counts); break;
        case mandel_z4: Rows<Avx2, Z4, Shape<3, 3, 16, 16>>::count(p1, n, q1, last, counts); break;
        default: break;
    }
}

}  // namespace vx::engine::kernel_paths

#endif
