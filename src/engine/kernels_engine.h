// The lane engine behind the code paths of kernels_paths.h, written once over a small
// vector type and compiled once per instruction set (kernels.cpp: plain doubles,
// kernels_sse2.cpp, kernels_avx2.cpp). Only those files include it: everything here has
// internal linkage, so no inline function compiled for AVX2 can stand in for another
// file's copy on a processor without it.
//
// A row of points goes through two stages.
//  1. Every point takes its first steps in straight SIMD over the row, with the escape
//     tested after every step and the steps counted per lane. Most points of an ordinary
//     view end here, and nothing has to leave or refill a lane.
//  2. The points still running are queued for a few vectors of lanes that test the escape
//     only once per block of steps, through a running maximum of M. A lane whose maximum
//     reached 4 is replayed from the block's start (kept in a second buffer) to find the
//     exact step, and refilled from the queue. Brent's cycle detection on the bit
//     patterns of (X, Y) ends the points whose orbit repeats exactly: they never escape.
#pragma once

#include <cstdint>
#include <cstring>

namespace vx::engine::kernel_paths {
inline long dbg_blocks, dbg_scans, dbg_esc, dbg_false, dbg_cyc, dbg_fill, dbg_s1steps, dbg_s1chunks;
namespace {

// One step of each formula on any number type (double or a SIMD vector), with the
// reference's products and sums in the reference's order. xx and yy come in as X*X and
// Y*Y of the iterate (the squares the escape test computed: M = xx + yy) and leave as
// those of the next one.
struct Mandel {
    template <class T>
    static void step(T& x, T& y, T& xx, T& yy, T p, T q) {
        const T b = (x + x) * y + q;  // 2.0*X is exactly X+X
        x = xx - yy + p;
        y = b;
        xx = x * x;
        yy = y * y;
    }
};

struct Fun {
    template <class T>
    static void step(T& x, T& y, T& xx, T& yy, T p, T q) {
        const T b = 3.0 * x * y + q;
        x = xx - yy + p;
        y = b;
        xx = x * x;
        yy = y * y;
    }
};

struct Z4 {
    template <class T>
    static void step(T& x, T& y, T& xx, T& yy, T p, T q) {
        const T xxx = xx * x;  // x*x*x, left to right like every product here
        const T yyy = yy * y;
        const T a = xxx * x - 6.0 * x * x * y * y + yyy * y + p;
        const T b = 3.0 * x * x * x * y - x * y * y * y + xxx * y - 3.0 * x * y * y * y + q;
        x = a;
        y = b;
        xx = x * x;
        yy = y * y;
    }
};

inline std::int64_t smaller(std::int64_t a, std::int64_t b) { return a < b ? a : b; }

inline bool same_bits(double a, double b) {
    std::uint64_t ua, ub;
    std::memcpy(&ua, &a, sizeof ua);
    std::memcpy(&ub, &b, sizeof ub);
    return ua == ub;
}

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
// max(acc, m) (m when either is NaN, like maxpd), escaped(acc) (lane bits of !(acc < 4)),
// same(v, doubles) (lane bits of equal bit patterns); and for stage 1 Mask, Count,
// all_alive, below_four, both, either, bits, no_steps, count_alive, store_counts.
template <class Isa, class F, class S>
class Rows {
    using Vec = typename Isa::Vec;
    using Mask = typename Isa::Mask;
    using Count = typename Isa::Count;
    static constexpr int W = Isa::width;
    static constexpr int V1 = S::stage_one_vectors;
    static constexpr int V2 = S::vectors;
    static constexpr int B = S::block_steps;
    static constexpr int C1 = V1 * W;  // points per stage-1 chunk
    static constexpr int L = V2 * W;   // lanes of stage 2
    static constexpr int piece = 512;  // points per pass through both stages (stack space)
    static_assert(L <= 32, "lane sets are 32-bit masks");

    // The points that leave stage 1 still running, with their iterate.
    struct Queue {
        alignas(64) double x[piece];
        alignas(64) double y[piece];
        alignas(64) double xx[piece];
        alignas(64) double yy[piece];
        alignas(64) double p[piece];
        int index[piece];
        int size = 0;
    };

    struct alignas(64) LaneState {
        double x[L];
        double y[L];
        double xx[L];
        double yy[L];
    };

public:
    static void count(const double* p1, int n, double q1, std::uint64_t last, std::uint32_t* counts) {
        Queue queue;
        for (int at = 0; at < n; at += piece) {
            const int m = n - at < piece ? n - at : piece;
            const int first = last < static_cast<std::uint64_t>(S::first_steps) ? static_cast<int>(last)
                                                                                  : S::first_steps;
            queue.size = 0;
            stage_one(p1 + at, m, q1, first, first == static_cast<std::int64_t>(last), counts + at, queue);
            if (queue.size > 0) stage_two(queue, q1, first, static_cast<std::int64_t>(last), counts + at);
        }
    }

private:
    static void stage_one(const double* p1, int n, double q1, int steps, bool capped, std::uint32_t* counts,
                          Queue& queue) {
        const Vec q = Isa::splat(q1);
        for (int at = 0; at < n; at += C1) {
            const int m = n - at < C1 ? n - at : C1;
            // A short chunk repeats its last point in the spare lanes.
            alignas(64) double pv[C1];
            for (int i = 0; i < C1; ++i) pv[i] = p1[at + (i < m ? i : m - 1)];
            Vec x[V1], y[V1], xx[V1], yy[V1], p[V1];
            Mask alive[V1];
            Count taken[V1];
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
                x[v] = y[v] = xx[v] = yy[v] = Isa::zero();
                p[v] = Isa::load(pv + v * W);
                alive[v] = Isa::all_alive();
                taken[v] = Isa::no_steps();
            }
            ++dbg_s1chunks; for (int s = 0; s < steps; ++s) { ++dbg_s1steps;
#pragma GCC unroll 8
                for (int v = 0; v < V1; ++v) {
                    F::step(x[v], y[v], xx[v], yy[v], p[v], q);
                    alive[v] = Isa::both(alive[v], Isa::below_four(xx[v] + yy[v]));
                    taken[v] = Isa::count_alive(taken[v], alive[v]);
                }
                Mask any = alive[0];
#pragma GCC unroll 8
                for (int v = 1; v < V1; ++v) any = Isa::either(any, alive[v]);
                if (Isa::bits(any) == 0) break;
            }
            alignas(64) std::int64_t survived[C1];
            alignas(64) double xs[C1], ys[C1], xxs[C1], yys[C1];
            unsigned running = 0;
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
                Isa::store_counts(survived + v * W, taken[v]);
                Isa::store(xs + v * W, x[v]);
                Isa::store(ys + v * W, y[v]);
                Isa::store(xxs + v * W, xx[v]);
                Isa::store(yys + v * W, yy[v]);
                running |= Isa::bits(alive[v]) << (v * W);
            }
            for (int i = 0; i < m; ++i) {
                if ((running >> i & 1U) == 0) {
                    counts[at + i] = static_cast<std::uint32_t>(survived[i] + 1);  // the escaping step
                } else if (capped) {
                    counts[at + i] = 0;
                } else {
                    const int j = queue.size++;
                    queue.x[j] = xs[i];
                    queue.y[j] = ys[i];
                    queue.xx[j] = xxs[i];
                    queue.yy[j] = yys[i];
                    queue.p[j] = pv[i];
                    queue.index[j] = at + i;
                }
            }
        }
    }

    // B steps of every lane from `in` to `out`; returns the lanes whose M reached 4 (or
    // became NaN) on some step, and in `x_repeats` those whose X has the bits of `saved_x`.
    static unsigned block(const LaneState& in, LaneState& out, const double* p, Vec q, const double* saved_x,
                          unsigned& x_repeats) {
        Vec x[V2], y[V2], xx[V2], yy[V2], acc[V2];
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            x[v] = Isa::load(in.x + v * W);
            y[v] = Isa::load(in.y + v * W);
            xx[v] = Isa::load(in.xx + v * W);
            yy[v] = Isa::load(in.yy + v * W);
            acc[v] = Isa::zero();
        }
        for (int s = 0; s < B; ++s) {
#pragma GCC unroll 8
            for (int v = 0; v < V2; ++v) {
                F::step(x[v], y[v], xx[v], yy[v], Isa::load(p + v * W), q);
                acc[v] = Isa::max(acc[v], xx[v] + yy[v]);
            }
        }
        unsigned escaped = 0, repeats = 0;
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            Isa::store(out.x + v * W, x[v]);
            Isa::store(out.y + v * W, y[v]);
            Isa::store(out.xx + v * W, xx[v]);
            Isa::store(out.yy + v * W, yy[v]);
            escaped |= Isa::escaped(acc[v]) << (v * W);
            repeats |= Isa::same(x[v], saved_x + v * W) << (v * W);
        }
        x_repeats = repeats;
        return escaped;
    }

    // The steps between two saves of Brent's search: growing with the orbit, so any
    // period is found in the end, and whole blocks, as the state is only seen between them.
    static std::int64_t save_window(std::int64_t k) {
        const std::int64_t w = k / 2 / B * B;
        return w > B ? w : B;
    }

    static void stage_two(const Queue& queue, double q1, int first, std::int64_t last, std::uint32_t* counts) {
        LaneState state[2];
        int cur = 0;
        alignas(64) double p[L] = {};
        alignas(64) double saved_x[L] = {};
        alignas(64) double saved_y[L] = {};
        int index[L];
        std::int64_t base[L];     // the block counter where this lane's count was 0
        std::int64_t save_at[L];  // the block counter of its next save
        std::int64_t steps = 0;
        std::int64_t next_event = INT64_MAX;  // no lane's cap or save before this
        unsigned active = 0;
        int next = 0;
        const Vec q = Isa::splat(q1);

        // A lane takes the next queued point, or falls idle on a point at rest.
        auto fill = [&](int l) {
            LaneState& s = state[cur];
            if (next == queue.size) {
                s.x[l] = s.y[l] = s.xx[l] = s.yy[l] = p[l] = 0.0;
                active &= ~(1U << l);
                return;
            }
            ++dbg_fill; s.x[l] = queue.x[next];
            s.y[l] = queue.y[next];
            s.xx[l] = queue.xx[next];
            s.yy[l] = queue.yy[next];
            p[l] = queue.p[next];
            index[l] = queue.index[next];
            ++next;
            base[l] = steps - first;
            saved_x[l] = s.x[l];
            saved_y[l] = s.y[l];
            save_at[l] = steps + save_window(first);
            next_event = smaller(next_event, smaller(save_at[l], base[l] + last));
            active |= 1U << l;
        };
        for (int l = 0; l < L; ++l) fill(l);

        while (active != 0) {
            unsigned x_repeats = 0;
            const unsigned flagged = block(state[cur], state[cur ^ 1], p, q, saved_x, x_repeats) & active;
            const LaneState& before = state[cur];
            cur ^= 1;
            const LaneState& now = state[cur];
            steps += B; ++dbg_blocks;
            unsigned done = 0;
            for (unsigned bits = flagged; bits != 0; bits &= bits - 1) {
                const int l = __builtin_ctz(bits);
                // Replay the block from its start, testing every step as the reference does.
                double x = before.x[l], y = before.y[l], xx = before.xx[l], yy = before.yy[l];
                int below = 0;
                int running = 1;
                for (int s = 0; s < B; ++s) {
                    F::step(x, y, xx, yy, p[l], q1);
                    running &= xx + yy < 4.0;
                    below += running;
                }
                ++dbg_esc; if (below == B) { ++dbg_false; continue; }  // the maximum only suspected an escape
                const std::int64_t k = steps - B - base[l] + below + 1;
                counts[index[l]] = k <= last ? static_cast<std::uint32_t>(k) : 0;
                done |= 1U << l;
            }
            for (unsigned bits = x_repeats & active & ~done; bits != 0; bits &= bits - 1) {
                const int l = __builtin_ctz(bits);
                if (!same_bits(now.y[l], saved_y[l])) continue;
                ++dbg_cyc; counts[index[l]] = 0;  // the orbit repeats exactly: it never escapes
                done |= 1U << l;
            }
            if (steps >= next_event) { ++dbg_scans;
                next_event = INT64_MAX;
                for (unsigned bits = active & ~done; bits != 0; bits &= bits - 1) {
                    const int l = __builtin_ctz(bits);
                    if (steps - base[l] >= last) {
                        counts[index[l]] = 0;  // reached the cap
                        done |= 1U << l;
                        continue;
                    }
                    if (steps >= save_at[l]) {
                        saved_x[l] = now.x[l];
                        saved_y[l] = now.y[l];
                        save_at[l] = steps + save_window(steps - base[l]);
                    }
                    next_event = smaller(next_event, smaller(save_at[l], base[l] + last));
                }
            }
            for (unsigned bits = done; bits != 0; bits &= bits - 1) fill(__builtin_ctz(bits));
        }
    }
};

}  // namespace
}  // namespace vx::engine::kernel_paths
