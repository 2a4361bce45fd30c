// The row functions of each code path behind count_points and count_rows (kernels.h),
// for the formulas without library calls (mandel, mandel_z4, mandel_fun): the counts of
// `rows` rows of `n` points sharing their column values p1, row r at q1[r], into
// counts[r * n + i]. `last` is the last step that can still be counted under the cap
// (ceil(ITER) - 1), at least 1: a point escaping on a later step, or never, counts 0.
// False when `stop` was raised before every count was there; `left` (may be null) as in
// count_rows.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/kernels.h"

namespace vx::engine::kernel_paths {

// How a path lays out the work: vectors side by side in stage 1 and stage 2 (enough
// independent chains to cover the latency of a step), steps per block of stage 2, and
// the steps every point takes in stage 1.
struct Shape {
    int stage_one_vectors;
    int vectors;
    int block_steps;
    int first_steps;
};

// A path's lanes per vector and its shapes for the formulas mandel and mandel_fun
// (`plain`) and mandel_z4, as measured with kernel-probe.
struct PathShapes {
    int width;
    Shape plain;
    Shape z4;
};
inline constexpr PathShapes scalar_shapes{1, {4, 4, 16, 16}, {2, 2, 16, 16}};
#if defined(__x86_64__)
inline constexpr PathShapes sse2_shapes{2, {4, 5, 16, 16}, {2, 2, 16, 16}};
inline constexpr PathShapes avx2_shapes{4, {5, 5, 16, 128}, {4, 4, 16, 32}};
#endif

bool count_rows_scalar(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                       std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left);
#if defined(__x86_64__)
bool count_rows_sse2(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                     std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left);
// Only on processors with AVX2.
bool count_rows_avx2(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                     std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left);
#endif

// cosh and sinh of Y for the cos formula, with the bits of std::cosh and std::sinh: from
// one expm1 where the maths library takes both from it.
struct Hyperbolic {
    double cosh;
    double sinh;
};
Hyperbolic cosh_sinh_shared(double y);
// Whether cosh_sinh_shared gives this maths library's bits (checked once); the cos
// formula calls cosh and sinh themselves where it does not.
bool share_expm1_checked();

}  // namespace vx::engine::kernel_paths
