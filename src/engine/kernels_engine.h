// The lane engine behind the code paths of kernels_paths.h, written once over a small
// vector type and compiled once per instruction set (kernels.cpp: plain doubles,
// kernels_sse2.cpp, kernels_avx2.cpp, kernels_avx512.cpp). Only those files include it:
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
//     registers; the loop tests the escape once per block of steps, through a running
//     maximum of M per vector, and leaves the registers only when a lane needs attention
//     (an escape, a possible repeat, a save or a cap is due). The M of every step is
//     stored on the side, so the exact step of an escape is found from the vector's
//     stored M at once, and the lane is refilled from the queue. Brent's cycle detection
//     on the bit patterns of (X, Y) ends the points whose orbit repeats exactly: they
//     never escape.
//
// The step loop computes M of the state it starts from (X*X + Y*Y, the same products
// the step needs anyway) and then the next state, so the escape measure of state k is
// formed in the step that leaves it: the same values as the reference, one step later.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "engine/formulas.h"

namespace vx::engine::kernel_paths {
namespace {

// One step of each formula on any number type (double or a SIMD vector), with the
// reference's products and sums in the reference's order: from (X, Y) to the next
// iterate, returning X*X + Y*Y of the state it started from.
struct Mandel {
    template <class T>
    static T step(T& x, T& y, T p, T q) {
        const T xx = x * x;
        const T yy = y * y;
        const T m = xx + yy;
        const T b = 2.0 * x * y + q;
        x = xx - yy + p;
        y = b;
        return m;
    }
};

struct Fun {
    template <class T>
    static T step(T& x, T& y, T p, T q) {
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
    static T step(T& x, T& y, T p, T q) {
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
};

// How a path lays out the work: vectors side by side in stage 1 and stage 2 (enough
// independent chains to cover the latency of a step), steps per block of stage 2, and
// the steps every point takes in stage 1.
template <int StageOneVectors, int Vectors, int BlockSteps, int FirstSteps>
struct Shape {
    static constexpr int stage_one_vectors = StageOneVectors;
    static constexpr int vectors = Vectors;
    static constexpr int block_steps = BlockSteps;
    static constexpr int first_steps = FirstSteps;
};

// Isa provides: Vec (with + - * and double * Vec), width, load, store, splat, zero,
// running_max(m, acc) (a running maximum that any M >= 4 or NaN leaves escaped),
// escaped(v) (lane bits of !(v < 4)), same(a, b) (lane bits of equal bit patterns), Mask with not_after(a, b) (a <= b), select(mask, a, b) and bits(mask); and
// for stage 1 all_alive, below_four, both, either, Count, no_steps, count_alive,
// store_counts.
template <class Isa, class F, class S>
class Engine {
    using Vec = typename Isa::Vec;
    using Mask = typename Isa::Mask;
    using Count = typename Isa::Count;
    using Lanes = std::uint64_t;  // a set of lanes, one bit each
    static constexpr int W = Isa::width;
    static constexpr int V1 = S::stage_one_vectors;
    static constexpr int V2 = S::vectors;
    static constexpr int B = S::block_steps;
    static constexpr int C1 = V1 * W;  // points per stage-1 chunk
    static constexpr int L = V2 * W;   // lanes of stage 2
    static_assert(L <= 64, "lane sets are 64-bit masks");
    static constexpr int capacity = 1024;  // queued points
    // Blocks between two looks at the stop flag: a few thousand steps.
    static constexpr int blocks_per_look = 4096 / B;

    // The points that leave stage 1 still running: their state and where their count goes.
    struct Queue {
        alignas(64) double x[capacity];
        alignas(64) double y[capacity];
        alignas(64) double p[capacity];
        alignas(64) double q[capacity];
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
          first_(last < static_cast<std::uint64_t>(S::first_steps) ? static_cast<int>(last) : S::first_steps),
          stop_(stop) {
        for (int l = 0; l < L; ++l) idle(l);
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
        Mask alive[V1];
        Count taken[V1];
#pragma GCC unroll 8
        for (int v = 0; v < V1; ++v) {
            x[v] = y[v] = Isa::zero();
            p[v] = Isa::load(pv + v * W);
            alive[v] = Isa::all_alive();
            taken[v] = Isa::no_steps();
        }
        // Step j tests the state after j steps (never escaped at 0) and forms the next.
        for (int j = 0; j <= first_; ++j) {
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
                alive[v] = Isa::both(alive[v], Isa::below_four(F::step(x[v], y[v], p[v], q)));
                taken[v] = Isa::count_alive(taken[v], alive[v]);
            }
            Mask any = alive[0];
#pragma GCC unroll 8
            for (int v = 1; v < V1; ++v) any = Isa::either(any, alive[v]);
            if (Isa::bits(any) == 0) break;
        }
        alignas(64) std::int64_t survived[C1];
        alignas(64) double xs[C1], ys[C1];
        Lanes running = 0;
#pragma GCC unroll 8
        for (int v = 0; v < V1; ++v) {
            Isa::store_counts(survived + v * W, taken[v]);
            Isa::store(xs + v * W, x[v]);
            Isa::store(ys + v * W, y[v]);
            running |= static_cast<Lanes>(Isa::bits(alive[v])) << (v * W);
        }
        const bool capped = first_ == last_;
        const double q1 = points_.q1[r];
        for (int i = 0; i < m; ++i) {
            if ((running >> i & 1U) == 0) {
                points_.counts[out + i] = static_cast<std::uint32_t>(survived[i]);  // the escaping step
            } else if (capped) {
                points_.counts[out + i] = 0;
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

    // What a run of blocks reports, as sets of lanes.
    struct Report {
        Lanes escaped;  // vectors (one bit each) with a lane whose M reached 4 in the last block
        Lanes repeats;  // lanes whose X and Y have the bits of the saved state
        Lanes capped;   // lanes whose next escape could no longer count
        bool any() const { return (escaped | repeats | capped) != 0; }
    };

    // Blocks of B steps of every lane, with X and Y in registers, until a block ends with
    // a lane to attend to or after `budget` blocks. The M of every step of the last block
    // is left in m_. Brent's saves are made here, in the vectors: a lane's state is saved
    // whenever its count has doubled since the last save (windows that grow with the
    // orbit, so any period is found in the end, in whole blocks, as the state is only
    // seen between them).
    Report blocks(int budget) {
        Vec x[V2], y[V2];
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            x[v] = Isa::load(s_.x + v * W);
            y[v] = Isa::load(s_.y + v * W);
        }
        Report r{0, 0, 0};
        for (int b = 0; b < budget; ++b) {
            Vec acc[V2];
#pragma GCC unroll 8
            for (int v = 0; v < V2; ++v) acc[v] = Isa::zero();
#pragma GCC unroll 1
            for (int t = 0; t < B; ++t) {
#pragma GCC unroll 8
                for (int v = 0; v < V2; ++v) {
                    const Vec mv = F::step(x[v], y[v], Isa::load(s_.p + v * W), Isa::load(s_.q + v * W));
                    Isa::store(m_[t] + v * W, mv);
                    acc[v] = Isa::running_max(mv, acc[v]);
                }
            }
            steps_ += B;
            // A lane whose next state is past the last counted step: base <= steps - last - 1.
            const Vec limit = Isa::splat(static_cast<double>(steps_ - last_ - 1));
            const Vec now = Isa::splat(static_cast<double>(steps_));
#pragma GCC unroll 8
            for (int v = 0; v < V2; ++v) {
                r.escaped |= static_cast<Lanes>(Isa::escaped(acc[v]) != 0) << v;
                const Vec saved_x = Isa::load(s_.saved_x + v * W);
                const Vec saved_y = Isa::load(s_.saved_y + v * W);
                r.repeats |= static_cast<Lanes>(Isa::same(x[v], saved_x) & Isa::same(y[v], saved_y)) << (v * W);
                const Vec base = Isa::load(s_.base + v * W);
                r.capped |= static_cast<Lanes>(Isa::bits(Isa::not_after(base, limit))) << (v * W);
                // The saves come after the comparison, so a lane that repeated is still found.
                const Vec save_at = Isa::load(s_.save_at + v * W);
                const Mask due = Isa::not_after(save_at, now);
                if (Isa::bits(due) == 0) continue;
                Isa::store(s_.saved_x + v * W, Isa::select(due, x[v], saved_x));
                Isa::store(s_.saved_y + v * W, Isa::select(due, y[v], saved_y));
                // The next save when the count has doubled: now + (now - base).
                Isa::store(s_.save_at + v * W, Isa::select(due, now + (now - base), save_at));
            }
            if (r.any()) break;
        }
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            Isa::store(s_.x + v * W, x[v]);
            Isa::store(s_.y + v * W, y[v]);
        }
        return r;
    }

    // The first save after the one at the fill, at this count.
    static constexpr int second_save = 64;

    // A lane at rest: z = 0 at c = 0 never escapes, no saved state has its bits, and it
    // is never due.
    void idle(int l) {
        s_.x[l] = s_.y[l] = s_.p[l] = s_.q[l] = 0.0;
        s_.saved_x[l] = s_.saved_y[l] = __builtin_nan("");
        s_.base[l] = s_.save_at[l] = 1e300;
        active_ &= ~(Lanes{1} << l);
    }

    // Lane l takes the next queued point, or falls idle when there is none.
    void fill(int l) {
        if (queue_.head == queue_.tail) {
            idle(l);
            return;
        }
        const int k = queue_.head++;
        s_.x[l] = s_.saved_x[l] = queue_.x[k];
        s_.y[l] = s_.saved_y[l] = queue_.y[k];
        s_.p[l] = queue_.p[k];
        s_.q[l] = queue_.q[k];
        index_[l] = queue_.index[k];
        // The queued state is the one after first + 1 steps, not yet tested.
        const std::int64_t base = steps_ - (first_ + 1);
        s_.base[l] = static_cast<double>(base);
        s_.save_at[l] = static_cast<double>(base + second_save);
        active_ |= Lanes{1} << l;
    }

    // Runs the lanes, refilling them from the queue, until the queue holds too few points
    // to refill every lane (or, when `drain`, until every point is counted). False when
    // the stop flag ended it.
    bool stage_two(bool drain) {
        for (int l = 0; l < L; ++l)
            if ((active_ >> l & 1U) == 0) fill(l);
        int look = 0;
        while (active_ != 0 && (drain || queue_.tail - queue_.head >= L)) {
            const std::int64_t before = steps_;
            const Report r = blocks(blocks_per_look - look);
            look += static_cast<int>((steps_ - before) / B);
            if (look >= blocks_per_look) {
                if (stopped()) return false;
                look = 0;
            }
            if (r.any()) attend(r);
        }
        return true;
    }

    // The escape bits of the steps of a block in 64-bit words, and a word's bits of lane 0.
    static constexpr int word_steps = 64 / W;
    static constexpr int word_count = (B + word_steps - 1) / word_steps;
    static constexpr std::uint64_t lane_pattern = W == 64 ? 1 : ~std::uint64_t{0} / ((std::uint64_t{1} << W) - 1);
    // The lanes with a bit in a word.
    static std::uint64_t fold(std::uint64_t w) {
        std::uint64_t lanes = 0;
        for (int t = 0; t < word_steps; ++t) lanes |= w >> (t * W);
        return lanes & ((std::uint64_t{1} << W) - 1);
    }

    // The lanes that need it after a block: their counts, then refills.
    void attend(const Report& r) {
        const std::int64_t start = steps_ - B;  // the step counter at the start of the block
        Lanes done = 0;
        for (Lanes vectors = r.escaped; vectors != 0; vectors &= vectors - 1) {
            const int v = __builtin_ctzll(vectors);
            // The escapes of every step of the block as bit sets (step t, lane j at bit
            // t * W + j of the steps' word), so that a lane's first step is its lowest bit.
            std::uint64_t words[word_count] = {};
#pragma GCC unroll 16
            for (int t = 0; t < B; ++t)
                words[t / word_steps] |= static_cast<std::uint64_t>(Isa::escaped(Isa::load(m_[t] + v * W)))
                                         << (t % word_steps * W);
            std::uint64_t any = 0;
            for (std::uint64_t w : words) any |= w;
            const Lanes lanes = static_cast<Lanes>(fold(any)) & (active_ >> (v * W));
            for (Lanes bits = lanes; bits != 0; bits &= bits - 1) {
                const int j = __builtin_ctzll(bits);
                const int l = v * W + j;
                int t = 0;
                for (std::uint64_t w : words) {
                    const std::uint64_t mine = w & (lane_pattern << j);
                    if (mine != 0) {
                        t += __builtin_ctzll(mine) / W;
                        break;
                    }
                    t += word_steps;
                }
                const std::int64_t k = start - static_cast<std::int64_t>(s_.base[l]) + t;
                points_.counts[index_[l]] = k <= last_ ? static_cast<std::uint32_t>(k) : 0;
                done |= Lanes{1} << l;
            }
        }
        for (Lanes bits = r.repeats & active_ & ~done; bits != 0; bits &= bits - 1) {
            points_.counts[index_[__builtin_ctzll(bits)]] = 0;  // the orbit repeats exactly: it never escapes
            done |= bits & -bits;
        }
        for (Lanes bits = r.capped & active_ & ~done; bits != 0; bits &= bits - 1) {
            const int l = __builtin_ctzll(bits);
            points_.counts[index_[l]] = 0;  // reached the cap
            done |= Lanes{1} << l;
        }
        for (Lanes bits = done; bits != 0; bits &= bits - 1) fill(__builtin_ctzll(bits));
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
template <class Isa, class PlainShape, class Z4Shape>
bool count_rows_on(int fractaltype, const double* p1, int n, const double* q1, int rows, std::uint64_t last,
                   std::uint32_t* counts, const std::atomic<bool>* stop) {
    const Points points{p1, n, q1, rows, counts};
    switch (fractaltype) {
        case mandel: return Engine<Isa, Mandel, PlainShape>(points, last, stop).run();
        case mandel_fun: return Engine<Isa, Fun, PlainShape>(points, last, stop).run();
        case mandel_z4: return Engine<Isa, Z4, Z4Shape>(points, last, stop).run();
        default: return true;
    }
}

}  // namespace
}  // namespace vx::engine::kernel_paths
