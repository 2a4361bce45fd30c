// The formulas for many points at once: SIMD lanes where the formula has no library
// calls, exact shortcuts everywhere. Every count is exactly the reference formula's
// (formulas.h) for the same point and cap.
#pragma once

#include <atomic>
#include <cstdint>

namespace vx::engine {

// Counts of formula `fractaltype` (1..5) at the points (p1[i], q1) for i < n, with cap
// `iter` (fractional caps allowed) and exponent `g`: the K the reference formula leaves,
// 0 for points that reach the cap. Thread-safe; touches no global. Caps above 2^32 - 1
// steps are taken as 2^32 - 1 (the counts are 32-bit). With `stop` given, a raised flag
// ends the work within a few thousand steps of each point in flight: the result is then
// false, every count the call wrote is final (the one a whole call gives) and the others
// are left as they were; a flag raised before the call leaves every count as it was.
// True means every count is there.
bool count_points(int fractaltype, const double* p1, int n, double q1, double iter, double g,
                  std::uint32_t* counts, const std::atomic<bool>* stop = nullptr);

// Counts of `rows` rows that share their column values `p1` (n of them), row r at
// q1[r], into counts[r * n + i]: the counts of count_points on each row, in one call
// that keeps the lanes of the fast paths busy across the row ends (the points of later
// rows take the lanes that earlier rows' points leave). Same stop rule as count_points.
bool count_rows(int fractaltype, const double* p1, int n, const double* q1, int rows, double iter, double g,
                std::uint32_t* counts, const std::atomic<bool>* stop = nullptr);

// The instruction set count_points uses on this machine ("avx2", "sse2", ...), for reports.
const char* kernel_name();

// The code paths behind count_points. All give the same counts; count_points takes the
// widest one this processor runs. The others are there for tests and measurements.
enum class KernelPath { scalar, sse2, avx2 };

bool kernel_path_available(KernelPath path);
const char* kernel_path_name(KernelPath path);
// count_points on a chosen path, which must be available.
bool count_points_with(KernelPath path, int fractaltype, const double* p1, int n, double q1, double iter,
                       double g, std::uint32_t* counts, const std::atomic<bool>* stop = nullptr);
// count_rows on a chosen path, which must be available.
bool count_rows_with(KernelPath path, int fractaltype, const double* p1, int n, const double* q1, int rows,
                     double iter, double g, std::uint32_t* counts, const std::atomic<bool>* stop = nullptr);

}  // namespace vx::engine
