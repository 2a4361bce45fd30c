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
//  2. The points still running are queued for several vectors of lanes side by side
//     (independent chains, to hide the latency of a step) that test the escape only
//     once per block of steps, through a running maximum of M per vector. The M of every
//     step is stored on the side, so the exact step of a lane that escaped is looked up
//     there, and the lane is refilled from the queue at once. Brent's cycle detection on
//     the bit patterns of (X, Y) ends the points whose orbit repeats exactly: they never
//     escape.
#pragma once

#include <cstdint>
#include <cstring>

namespace vx::engine::kernel_paths {
namespace {

// One step of each formula on any number type (double or a SIMD vector), with the
// reference's products and sums in the reference's order. A formula carries X, Y and
// whatever of the last M's squares the next step needs, and returns the new M.
struct Mandel {
    static constexpr int carried = 3;  // X, Y, X*X - Y*Y
    template <class T>
    static T step(T* c, T p, T q) {
        T& x = c[0];
        T& y = c[1];
        T& d = c[2];
        const T b = (x + x) * y + q;  // 2.0*X is exactly X+X
        x = d + p;
        y = b;
        const T xx = x * x;
        const T yy = y * y;
        d = xx - yy;
        return xx + yy;
    }
};

struct Fun {
    static constexpr int carried = 3;  // X, Y, X*X - Y*Y
    template <class T>
    static T step(T* c, T p, T q) {
        T& x = c[0];
        T& y = c[1];
        T& d = c[2];
        const T b = 3.0 * x * y + q;
        x = d + p;
        y = b;
        const T xx = x * x;
        const T yy = y * y;
        d = xx - yy;
        return xx + yy;
    }
};

struct Z4 {
    static constexpr int carried = 4;  // X, Y, X*X, Y*Y
    template <class T>
    static T step(T* c, T p, T q) {
        T& x = c[0];
        T& y = c[1];
        T& xx = c[2];
        T& yy = c[3];
        const T xxx = xx * x;  // x*x*x, left to right like every product here
        const T yyy = yy * y;
        const T a = xxx * x - 6.0 * x * x * y * y + yyy * y + p;
        const T b = 3.0 * x * x * x * y - x * y * y * y + xxx * y - 3.0 * x * y * y * y + q;
        x = a;
        y = b;
        xx = x * x;
        yy = y * y;
        return xx + yy;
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
// max(m, acc) (acc when either is NaN, like maxpd), escaped(acc) (lane bits of
// !(acc < 4)), same(v, doubles) (lane bits of equal bit patterns), not_after(a, b) (lane
// bits of a <= b), first_not_below_four(doubles, stride, count); and for stage 1 Mask,
// Count, all_alive, below_four, both, either, bits, no_steps, count_alive, store_counts.
template <class Isa, class F, class S>
class Rows {
    using Vec = typename Isa::Vec;
    using Mask = typename Isa::Mask;
    using Count = typename Isa::Count;
    static constexpr int W = Isa::width;
    static constexpr int N = F::carried;
    static constexpr int V1 = S::stage_one_vectors;
    static constexpr int V2 = S::vectors;
    static constexpr int B = S::block_steps;
    static constexpr int C1 = V1 * W;  // points per stage-1 chunk
    static constexpr int L = V2 * W;   // lanes of stage 2
    static constexpr int piece = 512;  // points per pass through both stages (stack space)
    static_assert(L <= 32, "lane sets are 32-bit masks");

    // The points that leave stage 1 still running, with what they carry.
    struct Queue {
        alignas(64) double c[N][piece];
        alignas(64) double p[piece];
        int index[piece];
        int size = 0;
    };

    // The lanes of stage 2. event_at is the step counter of the lane's next save or its
    // cap, whichever comes first (a double, so that the vectors can compare it).
    struct alignas(64) Lanes {
        double c[N][L];
        double p[L];
        double saved_x[L];
        double saved_y[L];
        double event_at[L];
    };

public:
    static void count(const double* p1, int n, double q1, std::uint64_t last, std::uint32_t* counts) {
        Queue queue;
        const int first = last < static_cast<std::uint64_t>(S::first_steps) ? static_cast<int>(last)
                                                                              : S::first_steps;
        for (int at = 0; at < n; at += piece) {
            const int m = n - at < piece ? n - at : piece;
            queue.size = 0;
            stage_one(p1 + at, m, q1, first, first == static_cast<std::int64_t>(last), counts + at, queue);
            if (queue.size > 0) stage_two(queue, q1, first, static_cast<std::int64_t>(last), counts + at);
        }
    }

private:
    // The first `steps` steps of every point. Those still running are queued, or count 0
    // when `capped` (no later step can count).
    static void stage_one(const double* p1, int n, double q1, int steps, bool capped, std::uint32_t* counts,
                          Queue& queue) {
        const Vec q = Isa::splat(q1);
        for (int at = 0; at < n; at += C1) {
            const int m = n - at < C1 ? n - at : C1;
            // A short chunk repeats its last point in the spare lanes.
            alignas(64) double pv[C1];
            for (int i = 0; i < C1; ++i) pv[i] = p1[at + (i < m ? i : m - 1)];
            Vec c[V1][N], p[V1];
            Mask alive[V1];
            Count taken[V1];
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
#pragma GCC unroll 8
                for (int j = 0; j < N; ++j) c[v][j] = Isa::zero();
                p[v] = Isa::load(pv + v * W);
                alive[v] = Isa::all_alive();
                taken[v] = Isa::no_steps();
            }
            for (int s = 0; s < steps; ++s) {
#pragma GCC unroll 8
                for (int v = 0; v < V1; ++v) {
                    alive[v] = Isa::both(alive[v], Isa::below_four(F::step(c[v], p[v], q)));
                    taken[v] = Isa::count_alive(taken[v], alive[v]);
                }
                Mask any = alive[0];
#pragma GCC unroll 8
                for (int v = 1; v < V1; ++v) any = Isa::either(any, alive[v]);
                if (Isa::bits(any) == 0) break;
            }
            alignas(64) std::int64_t survived[C1];
            alignas(64) double cs[N][C1];
            unsigned running = 0;
#pragma GCC unroll 8
            for (int v = 0; v < V1; ++v) {
                Isa::store_counts(survived + v * W, taken[v]);
#pragma GCC unroll 8
                for (int j = 0; j < N; ++j) Isa::store(cs[j] + v * W, c[v][j]);
                running |= Isa::bits(alive[v]) << (v * W);
            }
            for (int i = 0; i < m; ++i) {
                if ((running >> i & 1U) == 0) {
                    counts[at + i] = static_cast<std::uint32_t>(survived[i] + 1);  // the escaping step
                } else if (capped) {
                    counts[at + i] = 0;
                } else {
                    const int k = queue.size++;
                    for (int j = 0; j < N; ++j) queue.c[j][k] = cs[j][i];
                    queue.p[k] = pv[i];
                    queue.index[k] = at + i;
                }
            }
        }
    }

    // What a block of stage 2 reports, as sets of lanes.
    struct Report {
        unsigned escaped;  // M reached 4 on some step
        unsigned repeats;  // X may have the bits of the saved X
        unsigned due;      // the lane's next save or its cap is reached
    };

    // B steps of every lane, in place, with the M of every step stored in `m`. The
    // running maximum passes over NaN, which is safe here: a lane enters stage 2 finite
    // with M < 4 and a finite point, and from there nothing becomes NaN or infinite before
    // some M is at least 4 (an overflowing square makes M infinite first).
    static Report block(Lanes& s, double (*m)[L], Vec q, Vec steps_after) {
        Vec c[V2][N], acc[V2];
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
            acc[v] = Isa::zero();
#pragma GCC unroll 8
            for (int j = 0; j < N; ++j) c[v][j] = Isa::load(s.c[j] + v * W);
        }
#pragma GCC unroll 1
        for (int t = 0; t < B; ++t) {
#pragma GCC unroll 8
            for (int v = 0; v < V2; ++v) {
                const Vec mv = F::step(c[v], Isa::load(s.p + v * W), q);
                Isa::store(m[t] + v * W, mv);
                acc[v] = Isa::max(mv, acc[v]);
            }
        }
        Report r{0, 0, 0};
#pragma GCC unroll 8
        for (int v = 0; v < V2; ++v) {
#pragma GCC unroll 8
            for (int j = 0; j < N; ++j) Isa::store(s.c[j] + v * W, c[v][j]);
            r.escaped |= Isa::escaped(acc[v]) << (v * W);
            r.repeats |= Isa::same(c[v][0], s.saved_x + v * W) << (v * W);
            r.due |= Isa::not_after(Isa::load(s.event_at + v * W), steps_after) << (v * W);
        }
        return r;
    }

    // Brent's search saves a lane's state when it is filled, at count second_save, and then
    // whenever the count has doubled: windows that grow with the orbit, so any period is
    // found in the end, in whole blocks, as the state is only seen between them. (Saving
    // more often finds the repeats of the inside sooner, but costs the views where most
    // points escape; fewer saves cost the inside.)
    static constexpr std::int64_t second_save = 64;
    static std::int64_t save_window(std::int64_t k) {
        const std::int64_t w = k / B * B;
        return w > B ? w : B;
    }

    static void stage_two(const Queue& queue, double q1, int first, std::int64_t last, std::uint32_t* counts) {
        Lanes s;
        alignas(64) double m[B][L];
        int index[L];
        std::int64_t base[L];     // the step counter where this lane's count was 0
        std::int64_t save_at[L];  // the step counter of its next save
        std::int64_t steps = 0;
        unsigned active = 0;
        int next = 0;
        const Vec q = Isa::splat(q1);

        // A lane takes the next queued point, or falls idle on a point at rest.
        auto fill = [&](int l) {
            if (next == queue.size) {
                for (int j = 0; j < N; ++j) s.c[j][l] = 0.0;
                s.p[l] = s.saved_x[l] = s.saved_y[l] = 0.0;
                s.event_at[l] = 1e300;
                active &= ~(1U << l);
                return;
            }
            for (int j = 0; j < N; ++j) s.c[j][l] = queue.c[j][next];
            s.p[l] = queue.p[next];
            index[l] = queue.index[next];
            ++next;
            base[l] = steps - first;
            s.saved_x[l] = s.c[0][l];
            s.saved_y[l] = s.c[1][l];
            save_at[l] = steps + second_save - first;
            s.event_at[l] = static_cast<double>(smaller(save_at[l], base[l] + last));
            active |= 1U << l;
        };
        for (int l = 0; l < L; ++l) fill(l);

        while (active != 0) {
            steps += B;
            const Report r = block(s, m, q, Isa::splat(static_cast<double>(steps)));
            // A lane that is done takes its next point at once; the reports of the block
            // are about the points before.
            unsigned done = 0;
            for (unsigned bits = r.escaped & active; bits != 0; bits &= bits - 1) {
                const int l = __builtin_ctz(bits);
                // The steps of the block with M < 4 before the escape.
                const int below = Isa::first_not_below_four(&m[0][l], L, B);
                if (below == B) continue;  // cannot be: the maximum came from one of these
                const std::int64_t k = steps - B - base[l] + below + 1;
                counts[index[l]] = k <= last ? static_cast<std::uint32_t>(k) : 0;
                done |= 1U << l;
                fill(l);
            }
            for (unsigned bits = r.repeats & active & ~done; bits != 0; bits &= bits - 1) {
                const int l = __builtin_ctz(bits);
                // The vectors only pick the candidates; the repeat itself is checked here.
                if (!same_bits(s.c[0][l], s.saved_x[l]) || !same_bits(s.c[1][l], s.saved_y[l])) continue;
                counts[index[l]] = 0;  // the orbit repeats exactly: it never escapes
                done |= 1U << l;
                fill(l);
            }
            for (unsigned bits = r.due & active & ~done; bits != 0; bits &= bits - 1) {
                const int l = __builtin_ctz(bits);
                const std::int64_t k = steps - base[l];
                if (k >= last) {
                    counts[index[l]] = 0;  // reached the cap
                    fill(l);
                    continue;
                }
                s.saved_x[l] = s.c[0][l];
                s.saved_y[l] = s.c[1][l];
                save_at[l] = steps + save_window(k);
                s.event_at[l] = static_cast<double>(smaller(save_at[l], base[l] + last));
            }
        }
    }
};

}  // namespace
}  // namespace vx::engine::kernel_paths
