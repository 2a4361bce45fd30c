#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "engine/formulas.h"
#include "engine/kernels.h"
#include "engine/kernels_paths.h"

namespace vx::testing {
namespace {

using namespace vx::engine;

// The reference count of one point: the K the formula leaves.
std::uint32_t reference_count(int type, double p1, double q1, double iter, double g) {
    Orbit orbit;
    calc_point(type, p1, q1, iter, g, orbit);
    return static_cast<std::uint32_t>(orbit.K);
}

// A row of points as the renderer hands them over: one Q1, many P1.
struct Row {
    std::string name;
    double q1;
    std::vector<double> p1;
};

constexpr int long_row = 512;     // a full pass row of 1024x768
constexpr int short_row = 144;    // enough to refill every lane many times
constexpr double exponent = 2.5;  // G of the zX formula

// P1 from `from` by repeated addition of `step`, as the passes walk a row.
std::vector<double> walk(double from, double step, int n) {
    std::vector<double> p;
    for (double x = from; static_cast<int>(p.size()) < n; x = x + step) p.push_back(x);
    return p;
}

// Points of row q1 that escape on exactly step t, t - 1 and t + 1 for every t in
// `targets`: on the segment from a point that never escapes to one that does, bisection
// finds where "escapes before step t" flips; the flip is where the counts pass t.
std::vector<double> cap_edge_points(int type, double q1, double inside, double outside, const std::vector<int>& targets,
                                    bool exact_expected) {
    std::vector<double> points;
    for (int t : targets) {
        bool found[3] = {false, false, false};
        for (int target = t - 1; target <= t + 1; ++target) {
            auto early = [&](double p) {
                const std::uint32_t k = reference_count(type, p, q1, target + 5, exponent);
                return k != 0 && static_cast<int>(k) < target;
            };
            double lo = inside, hi = outside;  // early(lo) is false, early(hi) true
            for (int i = 0; i < 80 && std::nextafter(lo, hi) != hi; ++i) {
                const double mid = lo + (hi - lo) / 2;
                (early(mid) ? hi : lo) = mid;
            }
            for (double p : {std::nextafter(lo, inside), lo, hi, std::nextafter(hi, outside)}) {
                points.push_back(p);
                const int k = static_cast<int>(reference_count(type, p, q1, t + 10, exponent));
                if (k >= t - 1 && k <= t + 1) found[k - (t - 1)] = true;
            }
        }
        if (exact_expected) {
            EXPECT_TRUE(found[0] && found[1] && found[2])
                << "formula " << type << ": no points escaping on steps " << t - 1 << ".." << t + 1;
        }
    }
    return points;
}

// Where row q1 leaves the set between p1 = 0 (inside) and 1.5 (outside), as far as a cap
// of 2000 tells, to within 1e-12.
double boundary(int type, double q1) {
    double inside = 0.0, outside = 1.5;
    for (int i = 0; i < 41; ++i) {
        const double mid = inside + (outside - inside) / 2;
        (reference_count(type, mid, q1, 2000, exponent) == 0 ? inside : outside) = mid;
    }
    return inside;
}

std::vector<Row> rows_for(int type) {
    std::vector<Row> rows;
    std::mt19937_64 random(20240611 + type);
    // Anywhere around the set: fast escapes, slow ones, cycles, all mixed in one row.
    for (int size : {long_row, short_row}) {
        std::uniform_real_distribution<double> re(-2.3, 0.8), im(-1.3, 1.3);
        Row row{"random " + std::to_string(size), im(random), {}};
        for (int i = 0; i < size; ++i) row.p1.push_back(re(random));
        rows.push_back(row);
    }
    // A deep zoom in the seahorse valley.
    rows.push_back({"seahorse", 0.1318252536, walk(-0.7436447860 - 72e-9, 1e-9, short_row)});
    // Inside, where orbits settle into exact repeats: the cardioid, the period-2 bulb and
    // the period-3 bulb.
    rows.push_back({"cardioid", 0.05, walk(-0.6, 0.8 / short_row, short_row)});
    rows.push_back({"period 2", 0.0, walk(-1.22, 0.44 / short_row, short_row)});
    rows.push_back({"period 3", 0.745, walk(-0.16, 0.08 / short_row, short_row)});
    // Across the boundary at Q1 = 0.3, in steps of 1e-7: long orbits and slow convergence.
    rows.push_back({"boundary", 0.3, walk(boundary(type, 0.3) - 72e-7, 1e-7, short_row)});
    // The real axis with its landmarks (c = 0, c = -2, the cusp, the Feigenbaum point) and
    // points no orbit survives (infinite, NaN, huge); and Q1 = 4, where the first iterate
    // of the cos formula is exactly on its edge.
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        Row row{"real axis",
                0.0,
                {0.0, -2.0, 0.25, -0.75, -1.25, -1.401155189, -2.0000001, 1e300, -1e300, inf, -inf,
                 std::numeric_limits<double>::quiet_NaN(), 4.9e-324, -0.0}};
        std::uniform_real_distribution<double> re(-2.1, 0.5);
        while (row.p1.size() < short_row) row.p1.push_back(re(random));
        rows.push_back(row);
    }
    rows.push_back({"four", 4.0, walk(-0.0, 0.01, short_row)});
    // Points escaping on, just before and just after the step that reaches the caps
    // 10.5, 50 and 1000.
    {
        const bool real_axis_edge = type == mandel || type == mandel_z4 || type == mandel_fun;
        const double q1 = type == mandel_cos ? 0.3 : 0.0;
        const double inside = type == mandel_cos ? 0.0 : 0.2;
        Row row{"cap edge", q1, cap_edge_points(type, q1, inside, 1.5, {11, 50, 1000}, real_axis_edge)};
        std::uniform_real_distribution<double> re(-2.1, 1.0);
        while (row.p1.size() < short_row) row.p1.push_back(re(random));
        rows.push_back(row);
    }
    return rows;
}

struct Path {
    const char* name;
    void (*count)(int, const double*, int, double, double, double, std::uint32_t*);
};

std::vector<Path> paths() {
    std::vector<Path> list;
    list.push_back({"count_points", [](int t, const double* p, int n, double q, double i, double g, std::uint32_t* c) {
                        count_points(t, p, n, q, i, g, c);
                    }});
    list.push_back({"scalar", [](int t, const double* p, int n, double q, double i, double g, std::uint32_t* c) {
                        count_points_with(KernelPath::scalar, t, p, n, q, i, g, c);
                    }});
    if (kernel_path_available(KernelPath::sse2))
        list.push_back({"sse2", [](int t, const double* p, int n, double q, double i, double g, std::uint32_t* c) {
                            count_points_with(KernelPath::sse2, t, p, n, q, i, g, c);
                        }});
    if (kernel_path_available(KernelPath::avx2))
        list.push_back({"avx2", [](int t, const double* p, int n, double q, double i, double g, std::uint32_t* c) {
                            count_points_with(KernelPath::avx2, t, p, n, q, i, g, c);
                        }});
    return list;
}

class KernelsOnFormula : public ::testing::TestWithParam<int> {};

TEST_P(KernelsOnFormula, EveryPathGivesTheReferenceCounts) {
    const int type = GetParam();
    // Pieces of each row: lengths around the vector widths and lane counts, at offsets
    // that move the points to other lanes.
    struct Piece {
        int offset, n;
    } pieces[] = {{0, 0}, {0, 1}, {1, 3}, {0, 4}, {2, 5}, {3, 7}, {5, 17}, {0, long_row}};
    const double caps[] = {0, 1, 1.5, 2, 10.5, 50, 1000, 5000, std::numeric_limits<double>::quiet_NaN()};
    // The library-call formulas are slow in the reference, and their code is the same on
    // every path: a shorter row through count_points is enough for them. The others go
    // through each path by name (count_points is one of them).
    const bool library_calls = type == mandel_zx || type == mandel_cos;
    std::vector<Path> path_list = paths();
    ASSERT_GE(path_list.size(), 2U);
    if (library_calls) {
        path_list.resize(1);
    } else {
        path_list.erase(path_list.begin());
    }
    for (const Row& row : rows_for(type)) {
        const int n = library_calls ? 64 : static_cast<int>(row.p1.size());
        for (double cap : caps) {
            if (library_calls && cap > 1000) continue;
            std::vector<std::uint32_t> expected(n);
            for (int i = 0; i < n; ++i) expected[i] = reference_count(type, row.p1[i], row.q1, cap, exponent);
            for (const Path& path : path_list) {
                for (const Piece& piece : pieces) {
                    if (piece.offset >= n) continue;
                    const int m = piece.offset + piece.n <= n ? piece.n : n - piece.offset;
                    std::vector<std::uint32_t> counts(m + 1, 12345);
                    path.count(type, row.p1.data() + piece.offset, m, row.q1, cap, exponent, counts.data());
                    int wrong = 0;
                    for (int i = 0; i < m && wrong < 3; ++i) {
                        if (counts[i] == expected[piece.offset + i]) continue;
                        ++wrong;
                        ADD_FAILURE() << "formula " << type << ", row " << row.name << ", cap " << cap << ", path "
                                      << path.name << ", " << m << " points from " << piece.offset << ": point " << i
                                      << " P1 " << std::hexfloat << row.p1[piece.offset + i] << " Q1 " << row.q1
                                      << std::defaultfloat << " counts " << counts[i] << ", reference "
                                      << expected[piece.offset + i];
                    }
                    EXPECT_EQ(counts[m], 12345U) << "wrote past the row";
                    if (wrong > 0) return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, KernelsOnFormula, ::testing::Range(static_cast<int>(mandel), mandel_cos + 1),
                         [](const auto& param_info) { return "formula" + std::to_string(param_info.param); });

// The paths from the narrowest to the widest.
constexpr KernelPath all_paths[] = {KernelPath::scalar, KernelPath::sse2, KernelPath::avx2};

TEST(Kernels, TakeTheWidestPathThisProcessorRuns) {
    EXPECT_TRUE(kernel_path_available(KernelPath::scalar));
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2; AVX2 exactly where the processor says so.
    EXPECT_TRUE(kernel_path_available(KernelPath::sse2));
    __builtin_cpu_init();
    EXPECT_EQ(kernel_path_available(KernelPath::avx2), __builtin_cpu_supports("avx2") != 0);
#endif
    const char* widest = nullptr;
    std::vector<std::string> names;
    for (KernelPath path : all_paths) {
        names.push_back(kernel_path_name(path));
        if (kernel_path_available(path)) widest = kernel_path_name(path);
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_STREQ(kernel_name(), widest);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "two paths share a name";
}

// Rows of one call as the renderer hands them over: column values shared, one Q1 per row.
struct Block {
    std::string name;
    std::vector<double> p1;
    std::vector<double> q1;
};

std::vector<Block> blocks() {
    std::vector<Block> list;
    // Every row mixes quick escapes, long orbits and repeats, so the queue of long orbits
    // is filled from several rows, runs over its capacity and is refilled across the row
    // ends. Q1 walks down across the top of the set.
    {
        Block b{"across the set", walk(-2.1, 2.7 / 130, 130), {}};
        for (double q = 1.1; b.q1.size() < 40; q = q - 0.029) b.q1.push_back(q);
        list.push_back(b);
    }
    // A narrow window at the boundary: almost every orbit is long, each row has 7 of them.
    list.push_back({"boundary window", walk(-0.7436447860 - 3e-6, 1e-6, 7), walk(0.1318252536 - 2e-5, 1e-6, 37)});
    // Rows of one point, and a row of inside points next to rows that all escape.
    list.push_back({"one point", {-0.7436447860}, walk(0.1318, 1e-5, 25)});
    list.push_back({"inside and out", walk(-1.3, 0.05, 33), {0.0, 1.5, 0.05, -1.5, 0.3, 2.0}});
    return list;
}

class KernelsOnRows : public ::testing::TestWithParam<int> {};

TEST_P(KernelsOnRows, EveryPathGivesTheReferenceCountsOfEveryRow) {
    const int type = GetParam();
    for (const Block& block : blocks()) {
        const int n = static_cast<int>(block.p1.size());
        const int rows = static_cast<int>(block.q1.size());
        for (double cap : {1.5, 50.0, 1000.0, 3000.0}) {
            std::vector<std::uint32_t> expected(static_cast<std::size_t>(rows) * n);
            for (int r = 0; r < rows; ++r)
                for (int i = 0; i < n; ++i)
                    expected[static_cast<std::size_t>(r) * n + i] =
                        reference_count(type, block.p1[i], block.q1[r], cap, exponent);
            for (KernelPath path : all_paths) {
                if (!kernel_path_available(path)) continue;
                // Every row count of the block, and a first row alone.
                for (int take : {rows, 1}) {
                    std::vector<std::uint32_t> counts(static_cast<std::size_t>(take) * n + 1, 12345);
                    EXPECT_TRUE(count_rows_with(path, type, block.p1.data(), n, block.q1.data(), take, cap, exponent,
                                                counts.data()));
                    int wrong = 0;
                    for (int k = 0; k < take * n && wrong < 3; ++k) {
                        if (counts[k] == expected[k]) continue;
                        ++wrong;
                        ADD_FAILURE() << "formula " << type << ", " << block.name << ", cap " << cap << ", path "
                                      << kernel_path_name(path) << ", " << take << " rows: row " << k / n << ", point "
                                      << k % n << " counts " << counts[k] << ", reference " << expected[k];
                    }
                    EXPECT_EQ(counts[static_cast<std::size_t>(take) * n], 12345U) << "wrote past the rows";
                    if (wrong > 0) return;
                }
            }
            // count_rows is the widest path.
            std::vector<std::uint32_t> counts(expected.size());
            count_rows(type, block.p1.data(), n, block.q1.data(), rows, cap, exponent, counts.data());
            EXPECT_EQ(counts, expected) << block.name << ", cap " << cap;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, KernelsOnRows, ::testing::Values(mandel, mandel_z4, mandel_fun),
                         [](const auto& param_info) { return "formula" + std::to_string(param_info.param); });

// The library-call formulas run two orbits side by side over the points of the rows, each
// taking the next point when its own ends: every count lands on its own point, across
// the row ends, whichever orbit ran it.
TEST(Kernels, TheLibraryFormulasCountEveryPointOfEveryRow) {
    const std::vector<Block> grids = {
        {"the plane", walk(-2.6, 5.2 / 16, 17), walk(-1.9, 3.8 / 10, 11)},
        {"one column", {0.3}, walk(-0.5, 0.25, 5)},
    };
    for (int type : {static_cast<int>(mandel_zx), static_cast<int>(mandel_cos)}) {
        for (const Block& grid : grids) {
            const int n = static_cast<int>(grid.p1.size());
            const int rows = static_cast<int>(grid.q1.size());
            for (double cap : {1.5, 50.0, 500.0}) {
                std::vector<std::uint32_t> expected;
                for (int r = 0; r < rows; ++r)
                    for (int i = 0; i < n; ++i)
                        expected.push_back(reference_count(type, grid.p1[i], grid.q1[r], cap, exponent));
                std::vector<std::uint32_t> counts(expected.size() + 1, 12345), steps(expected.size(), 0);
                ASSERT_TRUE(count_rows(type, grid.p1.data(), n, grid.q1.data(), rows, cap, exponent, counts.data(),
                                       nullptr, steps.data()));
                EXPECT_EQ(counts.back(), 12345U) << "wrote past the rows";
                counts.pop_back();
                EXPECT_EQ(counts, expected) << "formula " << type << ", " << grid.name << ", cap " << cap;
                for (std::size_t k = 0; k < counts.size(); ++k) {
                    if (counts[k] != 0) {
                        EXPECT_EQ(steps[k], counts[k]) << "formula " << type << ", point " << k;
                    }
                }
            }
        }
    }
}

// The cos formula takes cosh and sinh of a small Y from one expm1, as the maths library
// does inside them: the bits are the library's over the whole range where it is used, on
// its edges and beyond them.
TEST(Kernels, TheCosFormulasHyperbolicsAreTheLibrarys) {
#if defined(__GLIBC__)
    EXPECT_TRUE(kernel_paths::share_expm1_checked()) << "the cos formula calls cosh and sinh on this library";
#endif
    if (!kernel_paths::share_expm1_checked()) GTEST_SKIP() << "this maths library takes them otherwise";
    // Where the library's own choice of formula changes, by the high word of |Y|.
    const double small = 0x1p-28, large = std::bit_cast<double>(std::uint64_t{0x3fd62e4300000000});
    std::vector<double> ys = {0.0, 0x1p-60, 0x1p-55, 0x1p-29, 0.1, 0.5, 1.0, 3.99};
    for (double edge : {small, large}) {
        double below = edge, above = edge;
        for (int k = 0; k < 64; ++k) {
            ys.push_back(below);
            ys.push_back(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1.0);
        }
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> octave(-30.0, -1.5);
    for (int i = 0; i < 200000; ++i) ys.push_back(std::exp2(octave(random)));
    int wrong = 0;
    for (double y : ys)
        for (double v : {y, -y}) {
            const kernel_paths::Hyperbolic h = kernel_paths::cosh_sinh_shared(v);
            if (std::bit_cast<std::uint64_t>(h.cosh) == std::bit_cast<std::uint64_t>(std::cosh(v)) &&
                std::bit_cast<std::uint64_t>(h.sinh) == std::bit_cast<std::uint64_t>(std::sinh(v)))
                continue;
            if (++wrong <= 3)
                ADD_FAILURE() << std::hexfloat << "Y " << v << ": cosh " << h.cosh << " against " << std::cosh(v)
                              << ", sinh " << h.sinh << " against " << std::sinh(v);
        }
    EXPECT_EQ(wrong, 0);
}

// What each point cost: an escaped point took as many steps as its count; one that
// never escapes took the cap's steps, or fewer where its orbit was found repeating (the
// points inside the main bulb settle at once). Every formula on every path.
TEST(Kernels, StepsTellWhatEachPointCost) {
    const std::vector<double> p1 = walk(-2.1, 0.05, 60);  // outside, inside and the edge
    const double q1[] = {0.0, 0.3};
    constexpr double cap = 5000;
    for (int type = mandel; type <= mandel_cos; ++type) {
        for (KernelPath path : all_paths) {
            if (!kernel_path_available(path)) continue;
            std::vector<std::uint32_t> counts(120), steps(120, 0);
            ASSERT_TRUE(
                count_rows_with(path, type, p1.data(), 60, q1, 2, cap, exponent, counts.data(), nullptr, steps.data()));
            int repeating = 0;
            for (std::size_t i = 0; i < counts.size(); ++i) {
                if (counts[i] != 0) {
                    EXPECT_EQ(steps[i], counts[i])
                        << "formula " << type << ", path " << kernel_path_name(path) << ", point " << i;
                } else {
                    EXPECT_GE(steps[i], 1U) << "formula " << type << ", point " << i;
                    EXPECT_LE(steps[i], cap + 64) << "formula " << type << ", point " << i;
                    repeating += steps[i] < cap;
                }
            }
            if (type == mandel) {
                EXPECT_GT(repeating, 10) << kernel_path_name(path);
            }
        }
    }
}

// Points on the real axis near -1.9, where the orbit wanders chaotically inside the set:
// it neither escapes nor repeats exactly for far more steps than a test can wait for
// (none of these repeats within 4e8 steps).
std::vector<double> endless_points(int n) { return walk(-1.9, 1e-9, n); }

TEST(Kernels, AFlagRaisedBeforehandStopsTheCallBeforeItWritesAnything) {
    const std::atomic<bool> stop{true};
    const std::vector<double> p1 = walk(-2.0, 0.1, 30);
    const double q1[] = {0.0, 0.5};
    for (int type = mandel; type <= mandel_cos; ++type) {
        for (KernelPath path : all_paths) {
            if (!kernel_path_available(path)) continue;
            std::vector<std::uint32_t> counts(60, 12345);
            EXPECT_FALSE(count_rows_with(path, type, p1.data(), 30, q1, 2, 1000, exponent, counts.data(), &stop))
                << "formula " << type << ", path " << kernel_path_name(path);
            EXPECT_EQ(counts, std::vector<std::uint32_t>(60, 12345));
        }
    }
    std::vector<std::uint32_t> counts(30, 12345);
    EXPECT_FALSE(count_points(mandel, p1.data(), 30, 0.0, 1000, exponent, counts.data(), &stop));
    EXPECT_EQ(counts, std::vector<std::uint32_t>(30, 12345));
    // Without the flag raised the same call finishes.
    const std::atomic<bool> go{false};
    EXPECT_TRUE(count_points(mandel, p1.data(), 30, 0.0, 1000, exponent, counts.data(), &go));
    EXPECT_EQ(counts[0], reference_count(mandel, p1[0], 0.0, 1000, exponent));
}

// The processor time a thread has had, in milliseconds.
double cpu_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A call with points that cannot finish, stopped from another thread while it runs: it
// returns false, and every count it wrote is final (the reference's); the rest are as
// they were.
TEST(Kernels, AStoppedCallLeavesOnlyFinalCounts) {
    struct Case {
        int type;
        KernelPath path;
    };
    std::vector<Case> cases;
    for (KernelPath path : all_paths)
        if (kernel_path_available(path))
            for (int type : {static_cast<int>(mandel), static_cast<int>(mandel_fun)}) cases.push_back({type, path});
    cases.push_back({mandel_cos, KernelPath::scalar});
    for (const Case& c : cases) {
        // Rows of quick escapes with endless orbits between them, more of them than the
        // lanes and the queue hold, so that the flag is met inside the step loops while
        // rows of the call are still waiting.
        const int n = 96;
        std::vector<double> p1 = endless_points(n);
        for (int i = 0; i < n; i += 3) p1[i] = 0.3 + 0.01 * i;  // escape within a few steps
        if (c.type == mandel_cos) p1 = walk(4.5, 1e-9, n);      // cos: wanders on the real axis
        const std::vector<double> q1(24, 0.0);
        const double iter = 4e9;
        std::vector<std::uint32_t> counts(static_cast<std::size_t>(n) * q1.size(), 12345);
        // The flag is raised once the computing thread has had 20 ms of processor time, so
        // that on a busy machine the first rows are always counted before it.
        clockid_t computing{};
        ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &computing), 0);
        const double from = cpu_ms(computing);
        std::atomic<bool> stop{false};
        std::atomic<bool> returned{false};
        std::thread raiser([&] {
            while (!returned && cpu_ms(computing) - from < 20)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            stop = true;
        });
        const bool finished = count_rows_with(c.path, c.type, p1.data(), n, q1.data(), static_cast<int>(q1.size()),
                                              iter, exponent, counts.data(), &stop);
        returned = true;
        raiser.join();
        EXPECT_FALSE(finished) << "formula " << c.type << ", path " << kernel_path_name(c.path);
        int written = 0, untouched = 0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const double p = p1[k % n];
            const bool quick = p > 0.25 && c.type != mandel_cos;
            if (!quick) {
                // No count of an endless orbit is final until it reaches the cap (the
                // cos orbits may repeat exactly within a few million steps: then 0).
                const bool repeat = c.type == mandel_cos && counts[k] == 0;
                EXPECT_TRUE(counts[k] == 12345U || repeat)
                    << "formula " << c.type << ", path " << kernel_path_name(c.path) << ", row " << k / n << ", point "
                    << k % n << " counts " << counts[k];
            } else if (counts[k] == 12345U) {
                ++untouched;
            } else {
                ++written;
                EXPECT_EQ(counts[k], reference_count(c.type, p, 0.0, iter, exponent))
                    << "formula " << c.type << ", path " << kernel_path_name(c.path) << ", row " << k / n << ", point "
                    << k % n;
            }
        }
        if (c.type != mandel_cos) {
            // The first rows' quick points are counted before the flag is met; the last
            // rows' are never reached.
            EXPECT_GT(written, 0) << "formula " << c.type << ", path " << kernel_path_name(c.path);
            EXPECT_GT(untouched, 0) << "formula " << c.type << ", path " << kernel_path_name(c.path);
        }
    }
}

// A call stopped while its points were running says what its slowest one may have left:
// nothing while rows still wait for lanes; once every point has a lane, the steps to its
// next save and those it has taken, either no more than those left to the cap, over the
// steps of the call.
TEST(Kernels, AStoppedCallTellsWhatItsSlowestPointMayHaveLeft) {
    // The stop is raised once the computing thread has had `ms` of processor time: on a
    // busy machine it may wait for a core, and a stop by the wall clock could come
    // before its first step.
    clockid_t computing{};
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &computing), 0);
    const auto stopped_after = [computing](KernelPath path, const std::vector<double>& p1, int rows, double iter,
                                           int ms, StepsLeft& left) {
        const std::vector<double> q1(static_cast<std::size_t>(rows), 0.0);
        std::vector<std::uint32_t> counts(p1.size() * q1.size());
        std::atomic<bool> stop{false};
        std::atomic<bool> returned{false};  // the call ended before the stop
        const double from = cpu_ms(computing);
        std::thread raiser([&] {
            while (!returned && cpu_ms(computing) - from < ms)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            stop = true;
        });
        left = StepsLeft{7.0, 7.0};
        const bool finished = count_rows_with(path, mandel, p1.data(), static_cast<int>(p1.size()), q1.data(), rows,
                                              iter, exponent, counts.data(), &stop, nullptr, &left);
        returned = true;
        raiser.join();
        return !finished;
    };
    for (KernelPath path : all_paths) {
        if (!kernel_path_available(path)) continue;
        const char* name = kernel_path_name(path);
        StepsLeft left;
        // More endless orbits than the lanes and the queue hold: some wait.
        ASSERT_TRUE(stopped_after(path, endless_points(96), 24, 4e9, 20, left)) << name;
        EXPECT_EQ(left.to_save, 7.0) << name;
        EXPECT_EQ(left.again, 7.0) << name;
        // Two endless orbits, far from the cap: they have run the whole call, and may run
        // as long again; their next save comes before their steps have doubled.
        bool before_doubled = false;
        for (int ms : {20, 27, 35}) {
            ASSERT_TRUE(stopped_after(path, endless_points(2), 1, 4e9, ms, left)) << name;
            EXPECT_EQ(left.again, 1.0) << name;
            EXPECT_GT(left.to_save, 0.0) << name;
            EXPECT_LE(left.to_save, 1.0) << name;
            before_doubled = before_doubled || left.to_save < 1.0;
        }
        EXPECT_TRUE(before_doubled) << name;
        // A cap they reach a little after the stop: less than that is left. The cap is
        // set from the pace of a whole call, and tried again when the machine's pace
        // changed under it.
        bool near_cap = false;
        for (int attempt = 0; attempt < 6 && !near_cap; ++attempt) {
            const double began = cpu_ms(computing);
            std::vector<std::uint32_t> counts(2);
            count_rows_with(path, mandel, endless_points(2).data(), 2, std::vector<double>{0.0}.data(), 1, 2e6,
                            exponent, counts.data());
            const double ms = cpu_ms(computing) - began;
            // A cap that takes about 60 ms, stopped at 40.
            const double iter = std::max(1e4, 2e6 * 60.0 / std::max(ms, 1e-3));
            if (stopped_after(path, endless_points(2), 1, iter, 40, left) && left.again < 1.0) {
                near_cap = true;
                EXPECT_GT(left.again, 0.0) << name;
                EXPECT_LE(left.to_save, left.again) << name;
            }
        }
        EXPECT_TRUE(near_cap) << name;
    }
}

}  // namespace
}  // namespace vx::testing
