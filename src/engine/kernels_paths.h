// The row functions of each code path behind count_points (kernels.h), for the formulas
// without library calls (mandel, mandel_z4, mandel_fun). `last` is the last step that
// can still be counted under the cap (ceil(ITER) - 1), at least 1: a point escaping on a
// later step, or never, counts 0.
#pragma once

#include <cstdint>

namespace vx::engine::kernel_paths {

void count_row_scalar(int fractaltype, const double* p1, int n, double q1, std::uint64_t last,
                      std::uint32_t* counts);

#if defined(__x86_64__)
void count_row_sse2(int fractaltype, const double* p1, int n, double q1, std::uint64_t last,
                    std::uint32_t* counts);
// Only on processors with AVX2.
void count_row_avx2(int fractaltype, const double* p1, int n, double q1, std::uint64_t last,
                    std::uint32_t* counts);
#endif

}  // namespace vx::engine::kernel_paths
