// vorbelix-bench: the kernels on a few 1024x768 scenes, and the whole jobs a user waits
// for (a picture computed, coloured and drawn on the screen; an animation written as
// PCX files), each once through the one-pixel walk on one thread and through the fast
// path, checked for identical results. See bench/README.md.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "anim/animation_menu.h"
#include "anim/animation_model.h"
#include "engine/formulas.h"
#include "scenes.h"
#include "engine/image_params.h"
#include "engine/kernels.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/preview.h"
#include "engine/timing.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/row_pool.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/kit.h"
#include "platform/script.h"
#include "platform/video.h"

namespace {

using namespace vx::engine;
namespace fs = std::filesystem;

using vx::bench::Scene;
using vx::bench::scenes;

constexpr int width = 1024;
constexpr int height = 768;
constexpr double g = 1.0;
constexpr int warm_runs = 5;
constexpr int animation_frames = 20;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double time_ms(const std::function<void()>& job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return milliseconds_since(start);
}

// The fast side: one cold run, then the best of the warm ones.
struct Timing {
    double cold_ms = 0.0;
    double best_ms = 0.0;
};

Timing time_fast(const std::function<void()>& job) {
    Timing t;
    t.cold_ms = time_ms(job);
    t.best_ms = t.cold_ms;
    for (int i = 0; i < warm_runs; ++i) t.best_ms = std::min(t.best_ms, time_ms(job));
    return t;
}

void print_line(const char* name, double ref_ms, const Timing& fast, const char* extra, bool identical) {
    std::printf("scene=%s ref_ms=%.1f fast_ms=%.2f cold_ms=%.2f ratio=%.1f%s threads=%d identical=%s\n", name, ref_ms,
                fast.best_ms, fast.cold_ms, ref_ms / fast.best_ms, extra, shared_worker_pool().threads(),
                identical ? "yes" : "no");
    std::fflush(stdout);
}

// --- the kernels: counts of every pass, row after row, as one picture ---

using Counts = std::vector<std::uint32_t>;

std::array<PassPlan, 4> plan(const Scene& s) {
    const double zoom2 = 1.0 / s.zoom;
    return plan_passes(s.p, s.q, zoom2 * 5.4, zoom2 * 4.0, width - 1, height - 1);
}

Counts reference_counts(const Scene& s, const std::array<PassPlan, 4>& passes) {
    Counts counts;
    for (const PassPlan& pass : passes)
        for (double q1 : pass.rows)
            for (double p1 : pass.columns) {
                Orbit orbit;
                calc_point(s.fractaltype, p1, q1, s.iter, g, orbit);
                counts.push_back(static_cast<std::uint32_t>(orbit.K));
            }
    return counts;
}

// The rows as the renderer with the pixel sound takes them: counts on the pool, in order.
Counts fast_counts(const Scene& s, const std::array<PassPlan, 4>& passes) {
    static PictureJob job;
    PictureOutput output;
    output.kind = PictureOutput::Kind::counts;
    job.begin(shared_worker_pool(), {s.fractaltype, s.iter, g}, passes, output);
    job.start();
    Counts counts;
    for (int p = 0; p < job.passes(); ++p)
        for (std::size_t j = 0; j < job.pass(p).rows.size(); ++j) {
            const int row = job.first_row_of(p) + static_cast<int>(j);
            while (!job.wait_row(row, 20)) {
            }
            const std::uint32_t* r = job.row_counts(row);
            counts.insert(counts.end(), r, r + job.pass(p).columns.size());
        }
    job.finish();
    return counts;
}

// The steps the reference loop runs: k for a pixel that escaped below the cap, else up
// to the cap (at least one step).
double reference_steps(const Counts& counts, double iter) {
    const double at_cap = iter > 1.0 ? std::ceil(iter) : 1.0;
    double steps = 0.0;
    for (std::uint32_t k : counts) steps += k != 0 ? k : at_cap;
    return steps;
}

bool kernel_scene(const Scene& s) {
    const auto passes = plan(s);
    Counts reference;
    const double ref_ms = time_ms([&] { reference = reference_counts(s, passes); });
    Counts fast;
    const Timing t = time_fast([&] { fast = fast_counts(s, passes); });
    const bool identical = fast == reference;
    char extra[64];
    std::snprintf(extra, sizeof extra, " fast_giter_per_s=%.2f", reference_steps(reference, s.iter) / (t.best_ms * 1e-3) / 1e9);
    print_line(s.name, ref_ms, t, extra, identical);
    return identical;
}

// --- whole jobs through the program's own code on the headless kit ---

void fresh_kit() {
    vx::platform::use_backend(vx::platform::make_headless_backend());
    vx::platform::clear_keys();
    vx::platform::run_script({});
    vx::platform::set_close_handler([] {});
}

void set_view(const Scene& s) {
    image_params = ImageParams{};
    const vx::FixedText<14>* names[] = {&FRACTAL_1, &FRACTAL_2, &FRACTAL_3, &FRACTAL_4, &FRACTAL_5};
    FRACTAL.assign(names[s.fractaltype - 1]->text, 14);
    P = s.p;
    Q = s.q;
    ZOOM = s.zoom;
    ITER = s.iter;
    G = g;
    RESO.assign("1024*768");
}

// One picture as the main menu's Start gives it, ended after one turn of its wait.
std::vector<std::uint8_t> picture(const Scene& s) {
    set_view(s);
    BOKSTAV = ' ';
    START_FRACTAL();
    const auto& d = vx::platform::display;
    return {d.pixels.begin(), d.pixels.begin() + d.width * d.height};
}

bool picture_scene(const char* name, const Scene& s) {
    use_pixel_path(PixelPath::reference);
    std::vector<std::uint8_t> reference;
    const double ref_ms = time_ms([&] { reference = picture(s); });
    use_pixel_path(PixelPath::fast);
    std::vector<std::uint8_t> fast;
    const Timing t = time_fast([&] { fast = picture(s); });
    const bool identical = fast == reference;
    print_line(name, ref_ms, t, "", identical);
    return identical;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The default animation values, 20 frames at 1024x768, through the animation menu's
// Start!, into `folder`: the frame files' contents in order.
std::vector<std::string> animation(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    image_params = ImageParams{};
    RESO.assign("1024*768");
    vx::anim::animation_frames = vx::anim::AnimationFrames{};
    vx::anim::NRFRAMES = animation_frames;
    FILEE.assign("frame                                             ");
    std::vector<vx::platform::ScriptStep> steps;
    std::string error;
    vx::platform::parse_script("click 200 370\n", steps, error);  // the Start! button
    vx::platform::run_script(std::move(steps));
    vx::platform::RES800();
    vx::anim::ANIMATION();
    vx::platform::run_script({});
    fs::current_path(back);
    std::vector<std::string> files;
    for (int n = 1; n <= animation_frames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.pcx", n);
        files.push_back(read_file(folder / name));
    }
    return files;
}

bool animation_scene(const fs::path& scratch) {
    use_pixel_path(PixelPath::reference);
    std::vector<std::string> reference;
    const double ref_ms = time_ms([&] { reference = animation(scratch / "reference"); });
    use_pixel_path(PixelPath::fast);
    std::vector<std::string> fast;
    const Timing t = time_fast([&] { fast = animation(scratch / "fast"); });
    bool identical = fast == reference && ERRORMSG == MSG_ANIMATION_SAVED;
    for (const std::string& file : fast) identical = identical && !file.empty();
    char extra[64];
    std::snprintf(extra, sizeof extra, " frames_per_s=%.1f", animation_frames / (t.best_ms * 1e-3));
    print_line("animation", ref_ms, t, extra, identical);
    return identical;
}

// --- the preview's estimate against the render it predicts ---

// The preview as the main menu's Precalc runs it, and the render as its Start runs it,
// both timed as the program times them; the cap is raised until the render takes more
// than half a second.
void estimate_lines() {
    const char* resolutions[] = {"320*200 ", "640*480 ", "800*600 ", "1024*768"};
    const Scene views[] = {
        {"neck", -0.7501, 0.0003, 30.0, 20000.0, mandel},
        {"seahorse", -0.7436447860, 0.1318252536, 1e6, 20000.0, mandel},
        {"fun", 0.0, -0.468085, 20.0, 20000.0, mandel_fun},
    };
    for (const Scene& s : views)
        for (const char* reso : resolutions) {
            double iter = s.iter;
            for (int round = 0; round < 12; ++round, iter *= 2) {
                Scene v = s;
                v.iter = iter;
                set_view(v);
                RESO.assign(reso);
                vx::platform::RES800();
                BOKSTAV = ' ';
                ftime(&C);
                reset_preview_work();
                const auto began = std::chrono::steady_clock::now();
                DOFRACTAL2();
                const double preview_ms = milliseconds_since(began);
                ftime(&D);
                // What the menu shows: the preview's work times the resolution's factor.
                const double estimate_ms = preview_work_ms() * resolution_factor();
                set_view(v);
                RESO.assign(reso);
                BOKSTAV = ' ';
                ftime(&T);
                START_FRACTAL();
                const double render_ms = milliseconds_between(T, W);
                if (render_ms < 500 && round < 11) continue;
                std::printf("estimate view=%s reso=%.4s iter=%.0f preview_ms=%.2f render_ms=%.0f estimate_ms=%.0f "
                            "ratio=%.2f wall_ratio=%.2f\n",
                            s.name, reso, iter, preview_ms, render_ms, estimate_ms, estimate_ms / render_ms,
                            preview_ms * resolution_factor() / render_ms);
                std::fflush(stdout);
                break;
            }
        }
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    int threads = 0;
    bool estimates = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--estimates") == 0) {
            estimates = true;
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: vorbelix-bench [--scene NAME] [--threads N] [--estimates]\n");
            return 2;
        }
    }
    const char* whole_jobs[] = {"picture-default", "picture-seahorse", "animation"};
    bool known = only.empty();
    for (const Scene& s : scenes) known = known || only == s.name;
    for (const char* name : whole_jobs) known = known || only == name;
    if (!known) {
        std::fprintf(stderr, "unknown scene %s\n", only.c_str());
        return 2;
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };

    std::printf("kernel=%s\n", kernel_name());
    std::fflush(stdout);
    use_worker_threads(threads);
    fresh_kit();
    if (estimates) {
        estimate_lines();
        return 0;
    }
    bool all_identical = true;
    for (const Scene& s : scenes)
        if (wanted(s.name)) all_identical = kernel_scene(s) && all_identical;
    if (wanted("picture-default")) all_identical = picture_scene("picture-default", scenes[0]) && all_identical;
    if (wanted("picture-seahorse")) all_identical = picture_scene("picture-seahorse", scenes[1]) && all_identical;
    if (wanted("animation")) {
        std::string pattern = (fs::temp_directory_path() / "vorbelix-bench-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (made == nullptr) {
            std::perror("vorbelix-bench: temporary folder");
            return 2;
        }
        all_identical = animation_scene(made) && all_identical;
        fs::remove_all(made);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    return all_identical ? 0 : 1;
}
