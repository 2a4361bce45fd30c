// vorbelix-bench: the full-screen picture of a few scenes at 1024x768, once through the
// reference one-pixel walk on one thread and once through the row pool and the fast
// kernels, checked pixel for pixel. See bench/README.md.
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formulas.h"
#include "engine/kernels.h"
#include "engine/passes.h"
#include "engine/row_pool.h"

namespace {

using namespace vx::engine;

struct Scene {
    const char* name;
    double p, q, zoom, iter;
    int fractaltype;
};

constexpr Scene scenes[] = {
    {"default", -0.5, 0.0, 1.0, 1000.0, mandel},
    {"seahorse", -0.7436447860, 0.1318252536, 100000.0, 5000.0, mandel},
    {"interior", -0.1, 0.0, 8.0, 10000.0, mandel},
    {"z4", 0.0, 0.0, 1.0, 2000.0, mandel_z4},
    {"cos", 0.0, 0.0, 1.0, 500.0, mandel_cos},
};

constexpr int maxx = 1023;
constexpr int maxy = 767;
constexpr double g = 1.0;

// Counts of every pass, row after row, as one picture.
using Picture = std::vector<std::uint32_t>;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::size_t pixels(const std::array<PassPlan, 4>& passes) {
    std::size_t n = 0;
    for (const PassPlan& pass : passes) n += pass.columns.size() * pass.rows.size();
    return n;
}

Picture reference_walk(const Scene& s, const std::array<PassPlan, 4>& passes) {
    Picture picture;
    picture.reserve(pixels(passes));
    for (const PassPlan& pass : passes)
        for (double q1 : pass.rows)
            for (double p1 : pass.columns) {
                Orbit orbit;
                calc_point(s.fractaltype, p1, q1, s.iter, g, orbit);
                picture.push_back(static_cast<std::uint32_t>(orbit.K));
            }
    return picture;
}

Picture fast_walk(const Scene& s, const std::array<PassPlan, 4>& passes, RowPool& pool) {
    Picture picture;
    picture.reserve(pixels(passes));
    for (const PassPlan& pass : passes) {
        pool.start({s.fractaltype, s.iter, g, pass.columns, pass.rows});
        for (int r = 0; r < static_cast<int>(pass.rows.size()); ++r) {
            const std::uint32_t* counts = pool.row(r);
            picture.insert(picture.end(), counts, counts + pass.columns.size());
        }
        pool.finish();
    }
    return picture;
}

// The steps the reference loop runs for a pixel of count k: k when it escaped below the
// cap, else up to the cap (at least one step).
double reference_steps(const Picture& picture, double iter) {
    const double at_cap = iter > 1.0 ? std::ceil(iter) : 1.0;
    double steps = 0.0;
    for (std::uint32_t k : picture) steps += k != 0 ? k : at_cap;
    return steps;
}

bool run_scene(const Scene& s, RowPool& pool) {
    const double zoom2 = 1.0 / s.zoom;
    const double rangex = zoom2 * 5.4;
    const double rangey = zoom2 * 4.0;
    const auto passes = plan_passes(s.p, s.q, rangex, rangey, maxx, maxy);

    auto start = std::chrono::steady_clock::now();
    const Picture reference = reference_walk(s, passes);
    const double ref_ms = milliseconds_since(start);

    start = std::chrono::steady_clock::now();
    const Picture fast = fast_walk(s, passes, pool);
    const double fast_ms = milliseconds_since(start);

    std::size_t differ = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (i >= fast.size() || fast[i] != reference[i]) {
            if (differ == 0)
                std::fprintf(stderr, "%s: first difference at pixel %zu: %u, reference %u\n", s.name, i,
                             i < fast.size() ? fast[i] : 0U, reference[i]);
            ++differ;
        }
    }
    const bool identical = differ == 0 && fast.size() == reference.size();
    const double steps = reference_steps(reference, s.iter);
    std::printf("scene=%s ref_ms=%.1f fast_ms=%.1f ratio=%.1f fast_giter_per_s=%.2f threads=%d identical=%s\n",
                s.name, ref_ms, fast_ms, ref_ms / fast_ms, steps / (fast_ms * 1e-3) / 1e9, pool.threads(),
                identical ? "yes" : "no");
    std::fflush(stdout);
    return identical;
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    int threads = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: vorbelix-bench [--scene NAME] [--threads N]\n");
            return 2;
        }
    }
    bool known = only.empty();
    for (const Scene& s : scenes) known = known || only == s.name;
    if (!known) {
        std::fprintf(stderr, "unknown scene %s\n", only.c_str());
        return 2;
    }

    std::fprintf(stderr, "kernel=%s\n", kernel_name());
    RowPool pool(threads);
    bool all_identical = true;
    for (const Scene& s : scenes)
        if (only.empty() || only == s.name) all_identical = run_scene(s, pool) && all_identical;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    return all_identical ? 0 : 1;
}
