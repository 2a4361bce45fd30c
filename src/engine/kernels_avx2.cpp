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

// For each set of lanes (4 bits), the 32-bit halves that bring the k-th value to the
// k-th lane of the set.
struct ExpandOrder {
    alignas(32) std::int32_t order[16][8];
    constexpr ExpandOrder() : order{} {
        for (unsigned take = 0; take < 16; ++take) {
            int k = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const int from = (take >> lane & 1U) != 0 ? k++ : 0;
                order[take][2 * lane] = 2 * from;
                order[take][2 * lane + 1] = 2 * from + 1;
            }
        }
    }
};
constexpr ExpandOrder expand_table;
constexpr const std::int32_t (&expand_order)[16][8] = expand_table.order;

struct Avx2 {
    using Vec = D4;
    using Mask = __m256d;  // all bits set in a lane that is still running
    using Count = __m256i;
    static constexpr int width = 4;

    static Vec load(const double* d) { return {_mm256_load_pd(d)}; }
    static void store(double* d, Vec a) { _mm256_store_pd(d, a.v); }
    static Vec splat(double a) { return {_mm256_set1_pd(a)}; }
    static Vec zero() { return {_mm256_setzero_pd()}; }
    // 2.0 in a register the compiler knows nothing of, so that 2.0 * X stays a product.
    static Vec two() {
        __m256d t = _mm256_set1_pd(2.0);
        asm("" : "+x"(t));
        return {t};
    }
    // The maximum of the 32-bit halves, as unsigned integers, on any vector pipe (maxpd
    // would take an adder). M is never negative, so its upper half is at least that of
    // 4.0 exactly when M >= 4, infinite or NaN; read as a double, the upper halves'
    // maximum then is too (a NaN with the sign set has an upper half above -inf's, or
    // equal with a lower half that is not 0).
    static Vec running_max(Vec m, Vec acc) {
        return {_mm256_castsi256_pd(_mm256_max_epu32(_mm256_castpd_si256(m.v), _mm256_castpd_si256(acc.v)))};
    }
    static unsigned escaped(Vec a) {
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.v, _mm256_set1_pd(4.0), _CMP_NLT_UQ)));
    }
    static unsigned same(Vec x, Vec sx, Vec y, Vec sy) {
        const __m256i eq = _mm256_and_si256(_mm256_cmpeq_epi64(_mm256_castpd_si256(x.v), _mm256_castpd_si256(sx.v)),
                                            _mm256_cmpeq_epi64(_mm256_castpd_si256(y.v), _mm256_castpd_si256(sy.v)));
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(eq)));
    }

    static Mask not_after(Vec a, Vec b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ); }
    static Vec select(Mask m, Vec a, Vec b) { return {_mm256_blendv_pd(b.v, a.v, m)}; }
    static Mask lanes(unsigned bits) {
        const __m256i bit = _mm256_setr_epi64x(1, 2, 4, 8);
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), bit), bit));
    }
    // Four values from `from`, moved to the lanes that take them (the k-th lane taking one
    // gets from[k]).
    static Vec expand(const double* from, unsigned take, Vec into) {
        const __m256 values = _mm256_castpd_ps(_mm256_loadu_pd(from));
        const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(expand_order[take]));
        return select(lanes(take), {_mm256_castps_pd(_mm256_permutevar8x32_ps(values, order))}, into);
    }
    static Mask escape_mask(Vec m) { return _mm256_cmp_pd(m.v, _mm256_set1_pd(4.0), _CMP_NLT_UQ); }
    static Vec poison(Vec x, Mask m) { return {_mm256_or_pd(x.v, m)}; }
    static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static unsigned bits(Mask a) { return static_cast<unsigned>(_mm256_movemask_pd(a)); }
    static Count no_steps() { return _mm256_setzero_si256(); }
    // A lane's mask is -1 as an integer.
    static Count count_alive(Count c, Mask a) { return _mm256_sub_epi64(c, _mm256_castpd_si256(a)); }
    static void store_counts(std::int64_t* d, Count c) { _mm256_store_si256(reinterpret_cast<__m256i*>(d), c); }
};

}  // namespace

bool count_rows_avx2(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                     std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left) {
    return count_rows_on<Avx2, avx2_shapes>(fractaltype, p1, n, q1, rows, last, counts, stop, steps, left);
}

}  // namespace vx::engine::kernel_paths

#endif
