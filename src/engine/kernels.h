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
bool count_points(int fractaltype, const double* p1, int n, double q1, double iter, double g, std::uint32_t* counts,
                  const std::atomic<bool>* stop = nullptr);

// How many more steps the slowest point still running of a stopped call may take, over
// the steps its lanes took in the call, two ways, neither past its cap.
struct StepsLeft {
    // To its next save: a point that has run long is nearly always one of the inside
    // slowly settling on its cycle, which Brent's search finds just after the first save
    // made on the cycle, with even odds by the next save.
    double to_save = 1.0;
    // As many as it has taken: as long again, the even odds of an orbit that has neither
    // escaped nor repeated yet when the steps of such orbits thin out as the reciprocal
    // of their number.
    double again = 1.0;
};

// Counts of `rows` rows that share their column values `p1` (n of them), row r at
// q1[r], into counts[r * n + i]: the counts of count_points on each row, in one call
// that keeps the lanes of the fast paths busy across the row ends (the points of later
// rows take the lanes that earlier rows' points leave). Same stop rule as count_points.
// With `steps` given, steps[r * n + i] is what the point cost: the steps it took, its
// count when it escaped, else the step where its repeat was found or the cap (a count of
// 0 says neither which nor how long). With `left` given, a call the flag ended writes
// there how much longer its slowest point still running may take (StepsLeft). It writes
// nothing when that cannot be told (points still waiting for a lane, the formulas with
// library calls).
bool count_rows(int fractaltype, const double* p1, int n, const double* q1, int rows, double iter, double g,
                std::uint32_t* counts, const std::atomic<bool>* stop = nullptr, std::uint32_t* steps = nullptr,
                StepsLeft* left = nullptr);

// How count_rows lays out the work of a formula on this machine. Points take their first
// `first_steps` steps in chunks of `chunk` neighbours that run until every one of them
// has escaped; those still running share `lanes` lanes that step together in blocks of
// `block` steps, a point taking the next free lane, so that a lane left alone costs as
// much as all of them. `chunk_weight`: a chunk's step over a step of all the lanes.
// The one-point formulas have one lane and no first stage.
struct LaneShape {
    int lanes = 1;
    int block = 1;
    int first_steps = 0;
    int chunk = 1;
    double chunk_weight = 0.0;
};
LaneShape lane_shape(int fractaltype);

// The instruction set count_points uses on this machine ("avx2", "sse2", ...), for reports.
const char* kernel_name();

// The code paths behind count_points. All give the same counts; count_points takes the
// widest one this processor runs. The others are there for tests and measurements.
enum class KernelPath { scalar, sse2, avx2 };

bool kernel_path_available(KernelPath path);
const char* kernel_path_name(KernelPath path);
// count_points on a chosen path, which must be available.
bool count_points_with(KernelPath path, int fractaltype, const double* p1, int n, double q1, double iter, double g,
                       std::uint32_t* counts, const std::atomic<bool>* stop = nullptr);
// count_rows on a chosen path, which must be available.
bool count_rows_with(KernelPath path, int fractaltype, const double* p1, int n, const double* q1, int rows, double iter,
                     double g, std::uint32_t* counts, const std::atomic<bool>* stop = nullptr,
                     std::uint32_t* steps = nullptr, StepsLeft* left = nullptr);

}  // namespace vx::engine
