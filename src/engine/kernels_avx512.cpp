// The lane engine on AVX-512: eight doubles per vector, 32 registers. Only the functions
// of this file are compiled for AVX-512 (F and DQ), and they run only where the processor
// has it (kernels.cpp asks). No FMA: every product and sum is rounded on its own, as in
// the reference.
#if defined(__x86_64__)

// The standard headers first, compiled for the plain processor like everywhere else.
#include <atomic>
#include <cstdint>
#include <cstring>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,no-fma")
// GCC 12 takes the undefined source of _mm512_max_epu32 for an uninitialized variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include "engine/formulas.h"
#include "engine/kernels_engine.h"
#include "engine/kernels_paths.h"

namespace vx::engine::kernel_paths {
namespace {

struct D8 {
    __m512d v;
};
inline D8 operator+(D8 a, D8 b) { return {_mm512_add_pd(a.v, b.v)}; }
inline D8 operator-(D8 a, D8 b) { return {_mm512_sub_pd(a.v, b.v)}; }
inline D8 operator*(D8 a, D8 b) { return {_mm512_mul_pd(a.v, b.v)}; }
inline D8 operator*(double a, D8 b) { return {_mm512_mul_pd(_mm512_set1_pd(a), b.v)}; }

struct Avx512 {
    using Vec = D8;
    using Mask = __mmask8;  // a bit per lane that is still running
    using Count = __m512i;
    static constexpr int width = 8;

    static Vec load(const double* d) { return {_mm512_load_pd(d)}; }
    static void store(double* d, Vec a) { _mm512_store_pd(d, a.v); }
    static Vec splat(double a) { return {_mm512_set1_pd(a)}; }
    static Vec zero() { return {_mm512_setzero_pd()}; }
    // The maximum of the 32-bit halves, as unsigned integers: see kernels_avx2.cpp.
    static Vec running_max(Vec m, Vec acc) {
        return {_mm512_castsi512_pd(_mm512_max_epu32(_mm512_castpd_si512(m.v), _mm512_castpd_si512(acc.v)))};
    }
    static unsigned escaped(Vec a) { return _mm512_cmp_pd_mask(a.v, _mm512_set1_pd(4.0), _CMP_NLT_UQ); }
    static unsigned same(Vec a, Vec b) {
        return _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(a.v), _mm512_castpd_si512(b.v));
    }

    static Mask all_alive() { return 0xFF; }
    static Mask not_after(Vec a, Vec b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ); }
    static Vec select(Mask m, Vec a, Vec b) { return {_mm512_mask_blend_pd(m, b.v, a.v)}; }
    static Mask lanes(unsigned bits) { return static_cast<Mask>(bits); }
    static Vec expand(const double* from, unsigned take, Vec into) {
        return {_mm512_mask_expandloadu_pd(into.v, static_cast<__mmask8>(take), from)};
    }
    static Mask below_four(Vec m) { return _mm512_cmp_pd_mask(m.v, _mm512_set1_pd(4.0), _CMP_LT_OQ); }
    static Mask both(Mask a, Mask b) { return a & b; }
    static Mask either(Mask a, Mask b) { return a | b; }
    static unsigned bits(Mask a) { return a; }
    static Count no_steps() { return _mm512_setzero_si512(); }
    static Count count_alive(Count c, Mask a) { return _mm512_mask_add_epi64(c, a, c, _mm512_set1_epi64(1)); }
    static void store_counts(std::int64_t* d, Count c) { _mm512_store_si512(d, c); }
};

}  // namespace

bool count_rows_avx512(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                       std::uint32_t* counts, const std::atomic<bool>* stop) {
    // Shapes as measured with kernel-probe.
    return count_rows_on<Avx512, Shape<3, 5, 16, 16>, Shape<3, 3, 16, 16>>(fractaltype, p1, n, q1, rows, last, counts,
                                                                           stop);
}

}  // namespace vx::engine::kernel_paths

#pragma GCC diagnostic pop
#pragma GCC pop_options

#endif
