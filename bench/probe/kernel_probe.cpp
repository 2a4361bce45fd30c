// kernel-probe: the kernels alone on the benchmark's scenes, without the row pool: every
// pass of a 1024x768 picture handed to count_rows in batches of rows, on one thread or
// several (an atomic batch counter), timed as the best of several runs. With --check the
// counts are compared with the reference formulas (computed on every core). For tuning
// the kernels; vorbelix-bench measures what the user waits for.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../scenes.h"
#include "engine/formulas.h"
#include "engine/kernels.h"
#include "engine/passes.h"

namespace {

using namespace vx::engine;

using vx::bench::Scene;
using vx::bench::scenes;

// An empty only selects every scene, and an empty path leaves the choice of kernel to count_rows.
// batch is the number of rows handed out per index. main keeps threads, batch and runs at 1 or
// more; run_scene relies on that, since it divides by batch and needs one run to fill the counts.
struct Options {
    std::string only;
    std::string path;
    int threads = 1;
    int batch = 16;
    int runs = 5;
    bool check = false;
};

// Runs `work(i)` for i < count on `threads` threads, taking indexes from one counter.
template <class Work>
void on_threads(int threads, int count, Work work) {
    // The calling thread works too, so only threads - 1 are started, and a value of 0 or 1 runs
    // everything on the caller. fetch_add gives each index to exactly one thread. The joins must
    // come before the return, because the threads use next and work by reference.
    std::atomic<int> next{0};
    auto loop = [&] {
        for (int i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(loop);
    loop();
    for (std::thread& t : pool) t.join();
}

// An unknown name ends the whole process with status 2, so callers need no error case.
KernelPath path_named(const std::string& name) {
    for (KernelPath p : {KernelPath::scalar, KernelPath::sse2, KernelPath::avx2})
        if (name == kernel_path_name(p)) return p;
    std::fprintf(stderr, "unknown path %s\n", name.c_str());
    std::exit(2);
}

bool run_scene(const Scene& s, const Options& o) {
    const double zoom2 = 1.0 / s.zoom;
    // The last two arguments are the highest column and row indexes of a 1024x768 picture, hence
    // 1023 and 767.
    const auto passes = plan_passes(s.p, s.q, zoom2 * 5.4, zoom2 * 4.0, 1023, 767);
    // With no path given, avx2 is only a filler: chosen is then false and count_rows is called
    // without it.
    const KernelPath path = o.path.empty() ? KernelPath::avx2 : path_named(o.path);
    const bool chosen = !o.path.empty();
    std::vector<std::vector<std::uint32_t>> counts(4);
    // The buffers get their full size before the clock starts, so no run pays for allocation, and
    // threads can write to them without any vector growing.
    for (int i = 0; i < 4; ++i) counts[i].resize(passes[i].columns.size() * passes[i].rows.size());
    double best = 1e300, worst = 0;
    for (int run = 0; run < o.runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // on_threads joins before it returns, so a pass is complete before the next begins. The
        // threads are started anew for each pass, and that cost is part of the measured time.
        for (int i = 0; i < 4; ++i) {
            const PassPlan& pass = passes[i];
            const int n = static_cast<int>(pass.columns.size());
            const int rows = static_cast<int>(pass.rows.size());
            // The division rounds up so a short last batch is not lost. With 100 rows and batches
            // of 16 there are 7; the last starts at row 96 and m becomes 4. Batches cover separate
            // rows, so their writes to counts never overlap and need no lock.
            on_threads(o.threads, (rows + o.batch - 1) / o.batch, [&](int b) {
                const int first = b * o.batch;
                const int m = std::min(o.batch, rows - first);
                std::uint32_t* out = counts[i].data() + static_cast<std::size_t>(first) * n;
                if (chosen)
                    count_rows_with(path, s.fractaltype, pass.columns.data(), n, pass.rows.data() + first, m, s.iter,
                                    1.0, out);
                else
                    count_rows(s.fractaltype, pass.columns.data(), n, pass.rows.data() + first, m, s.iter, 1.0, out);
            });
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ms);
        worst = std::max(worst, ms);
    }
    double steps = 0;
    // A stored 0 stands for a pixel that ran to the cap, so its steps are filled in here: a cap of
    // 100.5 counts as 101 steps, and a cap of 1 or less as one.
    const double at_cap = s.iter > 1.0 ? std::ceil(s.iter) : 1.0;
    // Each run overwrites the same buffers, so the steps, and the check below, use the counts of
    // the last run.
    for (const auto& c : counts)
        for (std::uint32_t k : c) steps += k != 0 ? k : at_cap;
    std::string verdict = "unchecked";
    if (o.check) {
        std::atomic<long> differ{0};
        for (int i = 0; i < 4; ++i) {
            const PassPlan& pass = passes[i];
            const int n = static_cast<int>(pass.columns.size());
            // The check takes one row per index and ignores the --threads option.
            // hardware_concurrency may return 0, in which case the calling thread does all rows.
            on_threads(
                static_cast<int>(std::thread::hardware_concurrency()), static_cast<int>(pass.rows.size()), [&](int r) {
                    for (int x = 0; x < n; ++x) {
                        Orbit orbit;
                        calc_point(s.fractaltype, pass.columns[x], pass.rows[r], s.iter, 1.0, orbit);
                        if (static_cast<std::uint32_t>(orbit.K) != counts[i][static_cast<std::size_t>(r) * n + x])
                            differ.fetch_add(1);
                    }
                });
        }
        verdict = differ == 0 ? "yes" : "no(" + std::to_string(differ.load()) + ")";
    }
    // Speed comes from the best run: 2e9 steps in 500 ms print as 4.00.
    std::printf("scene=%s best_ms=%.2f worst_ms=%.2f giter_per_s=%.2f threads=%d batch=%d identical=%s\n", s.name, best,
                worst, steps / (best * 1e-3) / 1e9, o.threads, o.batch, verdict.c_str());
    std::fflush(stdout);
    // Only a verdict that starts with "no" fails, so an unchecked scene counts as passed.
    return verdict.rfind("no", 0) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            o.only = argv[++i];
        else if (a == "--path" && i + 1 < argc)
            o.path = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
            o.threads = std::max(1, std::atoi(argv[++i]));
        else if (a == "--batch" && i + 1 < argc)
            o.batch = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--check")
            o.check = true;
        else {
            std::fprintf(stderr,
                         "usage: kernel-probe [--scene NAME] [--path NAME] [--threads N] [--batch ROWS] [--runs N] "
                         "[--check]\n");
            return 2;
        }
    }
    // This goes to stderr, so stdout holds only the result lines.
    std::fprintf(stderr, "kernel=%s\n", o.path.empty() ? kernel_name() : o.path.c_str());
    // run_scene stands before ok in each && so that a mismatch in one scene does not keep later
    // ones from running.
    bool ok = true;
    for (const Scene& s : scenes)
        if (o.only.empty() || o.only == s.name) ok = run_scene(s, o) && ok;
    // fun_scene is not reached by the loop over scenes, so it gets its own name test.
    if (o.only.empty() || o.only == vx::bench::fun_scene.name) ok = run_scene(vx::bench::fun_scene, o) && ok;
    return ok ? 0 : 1;
}
