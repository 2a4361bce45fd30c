// The lane engine behind the code paths of kernels_paths.h, written once over a small
// vector type and compiled once per instruction set (kernels.cpp: plain doubles,
// kernels_sse2.cpp, kernels_avx2.cpp). Only those files include it:
// everything here has internal linkage, so no inline function compiled for one
// instruction set can stand in for another file's copy on a processor without it.
//
// Points go through two stages.
//  1. Every point takes its first steps in straight SIMD over the row, with the escape
//     tested after every step and the steps counted per lane. Most points of an ordinary
//     view end here, and nothing has to leave or refill a lane.
//  2. The points still running join a queue (of every row of the call, so the lanes stay
//     busy across row ends) for several vectors of lanes side by side: independent
//     chains that hide the latency of a step. Only X and Y of each lane live in
//     registers (P and Q are read from memory by the arithmetic itself); the loop stores
//     the M of every step on the side and keeps one running maximum of them for all
//     vectors, so a block of steps runs without a test or a branch. After the block,
//     the vectors with an escape find the exact step of every lane at once from their
//     stored M, the lanes that are done (escaped, repeating or at the cap) are refilled
//     from the queue a vector at a time, and the saves and caps of every vector are
//     made without a branch. Brent's cycle detection on the bit patterns of (X, Y)
//     ends the points whose orbit repeats exactly: they never escape.
//
// The step loop computes M of the state it starts from (X*X + Y*Y, the same products
// the step needs anyway) and then the next state, so the escape measure of state k is
// formed in the step that leaves it: the same values as the reference, one step later.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/formulas.h"
#include "engine/kernels_paths.h"

namespace vx::engine::kernel_paths {
namespace {

// One step of each formula on any number type (double or a SIMD vector), with the
// reference's products and sums in the reference's order: from (X, Y) to the next
// iterate, returning X*X + Y*Y of the state it started from.
// `two` is 2.0, handed in so that 2.0 * X stays a product: the compiler would make it
// X + X, which is the same number but loads the adders, already busier than the
// multipliers.
struct Mandel {
    template <class T>
    static T step(T& x, T& y, T p, T q, T two) {
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        const T b = two * x * y + q;
        x = xx - yy + p;
        y = b;
        return m;
    }
};

struct Fun {
    template <class T>
    static T step(T& x, T& y, T p, T q, T) {
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        const T b = 3.0 * x * y + q;
        x = xx - yy + p;
        y = b;
        return m;
    }
};

struct Z4 {
    template <class T>
    static T step(T& x, T& y, T p, T q, T) {
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        const T xxx = xx * x;  // x*x*x, left to right like every product here
        const T yyy = yy * y;
        // 3.0*x and 6.0*x on the adders: X+X is exactly 2X, (2X)+X is 3X rounded once
        // like 3.0*X, and doubling that is exactly 6.0*X rounded once.
        const T two = x + x;
        const T three = two + x;
        const T six = three + three;
        const T a = xxx * x - six * x * y * y + yyy * y + p;
        const T b = three * x * x * y - x * y * y * y + xxx * y - three * y * y * y + q;
        x = a;
        y = b;
        return m;
    }
};

inline bool same_bits(double a, double b) {
    std::uint64_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    return ua == ub;
}

// Where a call's points and counts are: the column values, one Q1 per row.
struct Points {
    const double* p1;
    int n;
    const double* q1;
    int rows;
    std::uint32_t* counts;  // counts[r * n + i]
    std::uint32_t* steps;   // the steps each point took, the same way; may be null
    StepsLeft* left;        // written when the stop flag ends the call (kernels.h); may be null
};

// Isa provides: Vec (with + - * and double * Vec), width, load, store, splat, zero,
// poison(x, mask) (x with every bit set in the lanes of mask),
// running_max(m, acc) (a running maximum that any M >= 4 or NaN leaves escaped),
// escaped(v) (lane bits of !(v < 4)), escape_mask(v) (the same as a Mask), two() (2.0 the compiler cannot see), same(x,
// sx, y, sy) (lane bits where x and y have the bit patterns of sx and sy), Mask with not_after(a, b) (a <= b),
// select(mask, a, b) and bits(mask); and for stage 1 both, Count, no_steps, count_alive (adds 1 in the lanes of a mask)
// and store_counts.
template <class Isa, class F, Shape S>
class Engine {
    using Vec = typename Isa::Vec;
    using Mask = typename Isa::Mask;
    using Count = typename Isa::Count;
    using Lanes = std::uint64_t;  // a set of lanes, one bit each
    static constexpr int W = Isa::width;
    static constexpr int V1 = S.stage_one_vectors;
    static constexpr int V2 = S.vectors;
    static constexpr int B = S.block_steps;
    static constexpr int C1 = V1 * W;  // points per stage-1 chunk
    static constexpr int L = V2 * W;   // lanes of stage 2
    static_assert(L <= 64, "lane sets are 64-bit masks");
    static constexpr int capacity = 1024;  // queued points
    // Blocks between two looks at the stop flag: a few thousand steps.
    static constexpr int blocks_per_look = 4096 / B;

    // The points that leave stage 1 still running: their state and where their count goes.
    // (A vector refill may read up to a vector past the last point.)
    struct Queue {
        alignas(64) double x[capacity + W];
        alignas(64) double y[capacity + W];
        alignas(64) double p[capacity + W];
        alignas(64) double q[capacity + W];
        int index[capacity];
        int head = 0;
        int tail = 0;
    };

    // The lanes of stage 2, as the step loop loads and stores them.
    struct alignas(64) State {
        double x[L];
        double y[L];
        double p[L];
        double q[L];
        double saved_x[L];
        double saved_y[L];
        double base[L];     // the step counter where the lane's count was 0 (a whole number)
        double save_at[L];  // the step counter of its next save
    };

public:
    Engine(const Points& points, std::uint64_t last, const std::atomic<bool>* stop)
        : points_(points),
          last_(static_cast<std::int64_t>(last)),
          first_(last < static_cast<std::uint64_t>(S.first_steps) ? static_cast<int>(last) : S.first_steps),
          stop_(stop) {
        // Every lane at rest: z = 0 at c = 0 never escapes, no saved state has its bits,
        // and it is never due.
        for (int l = 0; l < L; ++l) {
            s_.x[l] = s_.y[l] = s_.p[l] = s_.q[l] = 0.0;
            s_.saved_x[l] = s_.saved_y[l] = __builtin_nan("");
            s_.base[l] = s_.save_at[l] = 1e300;
        }
    }

    // Every count of the call; false when the stop flag ended it first.
    bool run() {
        for (int r = 0; r < points_.rows; ++r) {
            if (stopped()) return false;
            const Vec q = Isa::splat(points_.q1[r]);
            for (int at = 0; at < points_.n; at += C1) {
                if (capacity - (queue_.tail - queue_.head) < C1) {
                    if (!stage_two(false)) return false;
                    compact();
                }
                if (queue_.tail > capacity - C1) compact();
                stage_one(r, at, q);
            }
        }
        return stage_two(true);
    }

private:
    bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

    // The first steps of the points from `at` of row r. Those still running are
    // queued, or count 0 when no later step can count.
    void stage_one(int r, int at, Vec q) {
        const int m = points_.n - at < C1 ? points_.n - at : C1;
        const double* p1 = points_.p1 + at;
        const int out = r * points_.n + at;
        // A short chunk repeats its last point in the spare lanes.
        alignas(64) double pv[C1];
        for (int i = 0; i < C1; ++i) pv[i] = p1[i < m ? i : m - 1];
        Vec x[V1], y[V1], p[V1];
        Mask escaped[V1];
        Count after[V1];  // the steps taken after the lane escaped
#pragma GCC unroll 8
        for (int v = 0; v < V1; ++v) {
            x[v] = y[v] = Isa::zero();
            p[v] = Isa::load(pv + v * W);
            after[v] = Isa::no_steps();
        }
        const Vec two = Isa::two();
        // Step j tests the state after j steps (never escaped at 0) and forms the next:
        // first + 1 steps in all. A lane whose state escapes gets X with every bit set (a
        // NaN) as its next state, so its M is never below 4 again, and counts the steps
        // after its escape; the test for the end of the chunk can wait for a few steps.
        const auto step = [&] {
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
                escaped[v] = Isa::escape_mask(F::step(x[v], y[v], p[v], q, two));
                x[v] = Isa::poison(x[v], escaped[v]);
                after[v] = Isa::count_alive(after[v], escaped[v]);
            }
        };
        const auto all_escaped = [&] {
            Mask all = escaped[0];
#pragma GCC unroll 8
            for (int v = 1; v < V1; ++v) all = Isa::both(all, escaped[v]);
            return Isa::bits(all) == all_lanes;
        };
        constexpr int steps_per_test = 4;
        int j = 0;
        bool going = true;
        for (; going && j + steps_per_test <= first_ + 1; j += steps_per_test) {
#pragma GCC unroll 4
            for (int u = 0; u < steps_per_test; ++u) step();
            going = !all_escaped();
        }
        for (; going && j <= first_; ++j) {
            step();
            going = !all_escaped();
        }
        alignas(64) std::int64_t survived[C1];
        alignas(64) double xs[C1], ys[C1];
#pragma GCC unroll 8
        for (int v = 0; v < V1; ++v) {
            Isa::store_counts(survived + v * W, after[v]);
            Isa::store(xs + v * W, x[v]);
            Isa::store(ys + v * W, y[v]);
        }
        const bool capped = first_ == last_;
        const double q1 = points_.q1[r];
        for (int i = 0; i < m; ++i) {
            if (survived[i] != 0) {
                points_.counts[out + i] = static_cast<std::uint32_t>(j - survived[i]);  // the escaping step
                if (points_.steps != nullptr) points_.steps[out + i] = points_.counts[out + i];
            } else if (capped) {
                points_.counts[out + i] = 0;
                if (points_.steps != nullptr) points_.steps[out + i] = static_cast<std::uint32_t>(first_ + 1);
            } else {
                const int k = queue_.tail++;
                queue_.x[k] = xs[i];
                queue_.y[k] = ys[i];
                queue_.p[k] = pv[i];
                queue_.q[k] = q1;
                queue_.index[k] = out + i;
            }
        }
    }

    void compact() {
        const int size = queue_.tail - queue_.head;
        if (queue_.head == 0) return;
        std::memmove(queue_.x, queue_.x + queue_.head, size * sizeof(double));
        std::memmove(queue_.y, queue_.y + queue_.head, size * sizeof(double));
        std::memmove(queue_.p, queue_.p + queue_.head, size * sizeof(double));
        std::memmove(queue_.q, queue_.q + queue_.head, size * sizeof(double));
        std::memmove(queue_.index, queue_.index + queue_.head, size * sizeof(int));
        queue_.head = 0;
        queue_.tail = size;
    }

    // Brent's search saves a lane's state when it is filled, at count second_save, and then
    // whenever its count has doubled since the last save: windows that grow with the
    // orbit, so any period is found in the end, in whole blocks, as the state is only seen
    // between them. (Saving more often finds the repeats of the inside sooner, but costs
    // the views where most points escape; fewer saves cost the inside.)
    static constexpr int second_save = 64;

    static constexpr unsigned all_lanes = (1U << W) - 1;

    static std::uint32_t saturated(std::int64_t steps) {
        return steps < 0xFFFFFFFF ? static_cast<std::uint32_t>(steps) : 0xFFFFFFFFU;
    }

    // The step numbers of a block, one vector each.
    struct StepNumbers {
        alignas(64) double at[B][W];
        constexpr StepNumbers() : at{} {
            for (int t = 0; t < B; ++t)
                for (int j = 0; j < W; ++j) at[t][j] = t;
        }
    };
    static constexpr StepNumbers step_numbers{};

    // The lanes of vector v with a stored M of the last block not below 4.
    unsigned escaped_lanes(int v) const {
        Vec acc = Isa::load(m_[0] + v * W);
#pragma GCC unroll 16
        for (int t = 1; t < B; ++t) acc = Isa::running_max(Isa::load(m_[t] + v * W), acc);
        return Isa::escaped(acc);
    }

    // The counts of the lanes of vector v that escaped in the block that began at step
    // counter `start`: the first step of the block whose stored M is not below 4, found
    // for the whole vector at once.
    void count_escapes(int v, unsigned lanes, std::int64_t start) {
        Vec first = Isa::splat(B);
#pragma GCC unroll 16
        for (int t = B - 1; t >= 0; --t)
            first = Isa::select(Isa::escape_mask(Isa::load(m_[t] + v * W)), Isa::load(step_numbers.at[t]), first);
        // start + first - base: whole numbers, exact in doubles.
        alignas(64) double k[W];
        Isa::store(k, (Isa::splat(static_cast<double>(start)) + first) - Isa::load(s_.base + v * W));
        for (unsigned bits = lanes; bits != 0; bits &= bits - 1) {
            const int j = __builtin_ctz(bits);
            const auto count = static_cast<std::int64_t>(k[j]);
            points_.counts[index_[v * W + j]] = count <= last_ ? static_cast<std::uint32_t>(count) : 0;
            if (points_.steps != nullptr) points_.steps[index_[v * W + j]] = saturated(count);
        }
    }

    // The lanes `lanes` of vector v take the next queued points, a vector at a time; those
    // for which the queue has none fall idle (z = 0 at c = 0 never escapes, no saved state
    // has its bits, and they are never due). x and y are the vector's registers.
    void refill(int v, unsigned lanes, Vec& x, Vec& y) {
        const int available = queue_.tail - queue_.head;
        unsigned take = lanes;
        for (int extra = __builtin_popcount(lanes) - available; extra > 0; --extra)
            take &= ~(1U << (31 - __builtin_clz(take)));  // the highest lanes go without
        const unsigned rest = lanes & ~take;
        const int k = queue_.head;
        const int o = v * W;
        int i = k;
        for (unsigned bits = take; bits != 0; bits &= bits - 1) index_[o + __builtin_ctz(bits)] = queue_.index[i++];
        queue_.head = i;
        // The queued state is the one after first + 1 steps, not yet tested.
        const double base = static_cast<double>(steps_ - (first_ + 1));
        const Mask none = Isa::lanes(rest);
        const Vec zero = Isa::zero();
        const Vec nan = Isa::splat(__builtin_nan(""));
        const Vec far = Isa::splat(1e300);
        x = Isa::select(none, zero, Isa::expand(queue_.x + k, take, x));
        y = Isa::select(none, zero, Isa::expand(queue_.y + k, take, y));
        Isa::store(s_.saved_x + o, Isa::select(none, nan, Isa::expand(queue_.x + k, take, Isa::load(s_.saved_x + o))));
        Isa::store(s_.saved_y + o, Isa::select(none, nan, Isa::expand(queue_.y + k, take, Isa::load(s_.saved_y + o))));
        Isa::store(s_.p + o, Isa::select(none, zero, Isa::expand(queue_.p + k, take, Isa::load(s_.p + o))));
        Isa::store(s_.q + o, Isa::select(none, zero, Isa::expand(queue_.q + k, take, Isa::load(s_.q + o))));
        const Mask taken = Isa::lanes(take);
        Isa::store(s_.base + o, Isa::select(none, far, Isa::select(taken, Isa::splat(base), Isa::load(s_.base + o))));
        Isa::store(
            s_.save_at + o,
            Isa::select(none, far, Isa::select(taken, Isa::splat(base + second_save), Isa::load(s_.save_at + o))));
        active_ = (active_ | static_cast<Lanes>(take) << o) & ~(static_cast<Lanes>(rest) << o);
    }

    // At a stop, what the point running longest has left (StepsLeft in kernels.h).
    StepsLeft steps_left() const {
        StepsLeft left;
        if (steps_ <= 0) return left;
        const double now = static_cast<double>(steps_);
        double longest = -1.0;  // the steps of the point running longest
        double to_save = 0.0;   // its steps to its next save or its cap
        double again = 0.0;     // the most steps any point may run as long again, to its cap
        for (int l = 0; l < L; ++l) {
            if (((active_ >> l) & 1U) == 0) continue;
            const double ran = now - s_.base[l];
            const double to_cap = static_cast<double>(last_ + 1) - ran;
            again = std::max(again, std::min(ran, to_cap));
            if (ran <= longest) continue;
            longest = ran;
            to_save = std::min(s_.save_at[l] - now, to_cap);
        }
        left.to_save = std::clamp(to_save / now, 0.0, 1.0);
        left.again = std::clamp(again / now, 0.0, 1.0);
        return left;
    }

    // Stage 2: blocks of B steps of every lane, with X and Y in registers. After each
    // block the lanes that escaped, repeat or reached the cap are counted and refilled
    // from the queue in their vectors, and Brent's saves are made in the vectors. Runs
    // until the queue holds too few points to refill every lane (or, when `drain`, until
    // every point is counted). False when the stop flag ended it.
    bool stage_two(bool drain) {
        Vec x[V2], y[V2];
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            x[v] = Isa::load(s_.x + v * W);
            y[v] = Isa::load(s_.y + v * W);
            const unsigned idle = ~static_cast<unsigned>(active_ >> (v * W)) & all_lanes;
            if (idle != 0) refill(v, idle, x[v], y[v]);
        }
        bool going = active_ != 0 && (drain || queue_.tail - queue_.head >= L);
        bool stop = false;
        const Vec two = Isa::two();
        for (int look = 1; going; ++look) {
            // One running maximum for every vector: it only tells whether to look at the
            // stored M, and a single one keeps X and Y of every vector in registers.
            Vec acc = Isa::zero();
#pragma GCC unroll 1
            for (int t = 0; t < B; ++t) {
#pragma GCC unroll 8
                for (int v = 0; v < V2; ++v) {
                    const Vec mv = F::step(x[v], y[v], Isa::load(s_.p + v * W), Isa::load(s_.q + v * W), two);
                    Isa::store(m_[t] + v * W, mv);
                    acc = Isa::running_max(mv, acc);
                }
            }
            const bool any_escaped = Isa::escaped(acc) != 0;
            const std::int64_t start = steps_;
            steps_ += B;
            // A lane whose next state is past the last counted step: base <= steps - last - 1.
            const Vec limit = Isa::splat(static_cast<double>(steps_ - last_ - 1));
            const Vec now = Isa::splat(static_cast<double>(steps_));
            bool changed = false;
#pragma GCC unroll 8
            for (int v = 0; v < V2; ++v) {
                const unsigned escaped = any_escaped ? escaped_lanes(v) : 0U;
                const unsigned repeats =
                    Isa::same(x[v], Isa::load(s_.saved_x + v * W), y[v], Isa::load(s_.saved_y + v * W));
                // The saves and caps of every vector, without a branch: where pixels take
                // a few hundred steps (the seahorse valley) two vectors in five have a save
                // due after a block, too many and too irregular for the branch to guess.
                const Vec base = Isa::load(s_.base + v * W);
                const unsigned capped = Isa::bits(Isa::not_after(base, limit));
                // The saves come after the comparison, so a lane that repeated is found; a
                // lane that is done is refilled below with a saved state of its own.
                const Vec save_at = Isa::load(s_.save_at + v * W);
                const Mask due = Isa::not_after(save_at, now);
                Isa::store(s_.saved_x + v * W, Isa::select(due, x[v], Isa::load(s_.saved_x + v * W)));
                Isa::store(s_.saved_y + v * W, Isa::select(due, y[v], Isa::load(s_.saved_y + v * W)));
                // The next save when the count has doubled: now + (now - base).
                Isa::store(s_.save_at + v * W, Isa::select(due, now + (now - base), save_at));
                if ((escaped | repeats | capped) == 0) continue;
                // Escapes first: an orbit that escaped and then repeated has escaped.
                const unsigned active = static_cast<unsigned>(active_ >> (v * W)) & all_lanes;
                if (escaped != 0) count_escapes(v, escaped & active, start);
                // Repeating exactly, the orbit never escapes; at the cap, no escape counts.
                const unsigned ended = (repeats | capped) & active & ~escaped;
                for (unsigned bits = ended; bits != 0; bits &= bits - 1)
                    points_.counts[index_[v * W + __builtin_ctz(bits)]] = 0;
                if (points_.steps != nullptr && ended != 0) {
                    alignas(64) double first_step[W];
                    Isa::store(first_step, Isa::load(s_.base + v * W));
                    for (unsigned bits = ended; bits != 0; bits &= bits - 1) {
                        const int j = __builtin_ctz(bits);
                        points_.steps[index_[v * W + j]] = saturated(steps_ - static_cast<std::int64_t>(first_step[j]));
                    }
                }
                const unsigned done = (escaped | ended) & active;
                if (done != 0) {
                    refill(v, done, x[v], y[v]);
                    changed = true;
                }
            }
            if (changed) going = active_ != 0 && (drain || queue_.tail - queue_.head >= L);
            if (look == blocks_per_look) {
                look = 0;
                if (stopped()) {
                    stop = true;
                    // Once every point has a lane, the lanes tell how long the rest may take.
                    if (points_.left != nullptr && drain && queue_.tail == queue_.head) *points_.left = steps_left();
                    break;
                }
            }
        }
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            Isa::store(s_.x + v * W, x[v]);
            Isa::store(s_.y + v * W, y[v]);
        }
        return !stop;
    }

    State s_;
    alignas(64) double m_[B][L];
    Queue queue_;
    int index_[L];
    Lanes active_ = 0;
    std::int64_t steps_ = 0;
    const Points points_;
    const std::int64_t last_;
    const int first_;
    const std::atomic<bool>* stop_;
};

}  // namespace
}  // namespace vx::engine::kernel_paths

namespace vx::engine::kernel_paths {
namespace {

// The row function of one code path: the formula's engine with the path's shapes.
template <class Isa, PathShapes Shapes>
bool count_rows_on(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                   std::uint32_t* counts, const std::atomic<bool>* stop, std::uint32_t* steps, StepsLeft* left) {
    static_assert(Shapes.width == Isa::width);
    const Points points{p1, n, q1, rows, counts, steps, left};
    switch (fractaltype) {
        case mandel: return Engine<Isa, Mandel, Shapes.plain>(points, last, stop).run();
        case mandel_fun: return Engine<Isa, Fun, Shapes.plain>(points, last, stop).run();
        case mandel_z4: return Engine<Isa, Z4, Shapes.z4>(points, last, stop).run();
        default: return true;
    }
}

}  // namespace
}  // namespace vx::engine::kernel_paths
