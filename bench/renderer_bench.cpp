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
#include <thread>
#include <vector>

#include "anim/animation_menu.h"
#include "anim/animation_model.h"
#include "engine/estimate.h"
#include "engine/formulas.h"
#include "engine/image_params.h"
#include "engine/kernels.h"
#include "engine/passes.h"
#include "engine/picture_job.h"
#include "engine/preview.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/row_handoff.h"
#include "engine/row_pool.h"
#include "engine/timing.h"
#include "host/closing.h"
#include "host/host.h"
#include "host/input.h"
#include "host/script.h"
#include "kit/display.h"
#include "kit/kit.h"
#include "scenes.h"
#include "ui/keep_in_view.h"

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

// The same for a job that times the part of it that counts and returns that time.
Timing time_fast_of(const std::function<double()>& job) {
    Timing t;
    t.cold_ms = job();
    t.best_ms = t.cold_ms;
    for (int i = 0; i < warm_runs; ++i) t.best_ms = std::min(t.best_ms, job());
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

// The rows as the renderer with the pixel sound takes them: counts on the pool, in order,
// into `counts`. The caller keeps that buffer from run to run, so the copy touches the
// same pages every time: a fresh 3 MB buffer costs page faults on the thread that waits
// for the rows, which then takes a core from a worker.
void fast_counts(const Scene& s, const std::array<PassPlan, 4>& passes, Counts& counts) {
    static PictureJob job;
    PictureOutput output;
    output.kind = PictureOutput::Kind::counts;
    job.begin(shared_worker_pool(), {s.fractaltype, s.iter, g}, passes, output);
    job.start();
    counts.clear();
    for (int p = 0; p < job.passes(); ++p)
        for (std::size_t j = 0; j < job.pass(p).rows.size(); ++j) {
            const int row = job.first_row_of(p) + static_cast<int>(j);
            while (!job.wait_row(row, 20)) {
            }
            const std::uint32_t* r = job.row_counts(row);
            counts.insert(counts.end(), r, r + job.pass(p).columns.size());
        }
    job.finish();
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
    fast.reserve(reference.size());
    const Timing t = time_fast([&] { fast_counts(s, passes, fast); });
    const bool identical = fast == reference;
    char extra[64];
    std::snprintf(extra, sizeof extra, " fast_giter_per_s=%.2f",
                  reference_steps(reference, s.iter) / (t.best_ms * 1e-3) / 1e9);
    print_line(s.name, ref_ms, t, extra, identical);
    return identical;
}

// --- whole jobs through the program's own code on the headless kit ---

void fresh_kit() {
    vx::kit::use_backend(vx::kit::make_headless_backend());
    vx::kit::clear_keys();
    vx::host::run_script({});
    vx::host::set_close_handler([] {});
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
    const auto& d = vx::kit::display;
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

// One click in the animation menu (`button` 0 ... 5) and its action, which is timed.
double animation_click(int button) {
    std::vector<vx::host::ScriptStep> steps;
    std::string error;
    vx::host::parse_script("click 200 " + std::to_string(180 + 36 * button + 17) + "\n", steps, error);
    vx::host::run_script(std::move(steps));
    vx::kit::RES800();
    const double ms = time_ms([] { vx::anim::ANIMATION(); });
    vx::host::run_script({});
    return ms;
}

// The default animation values, 20 frames at 1024x768, through the animation menu's
// Start!, into `folder`: the frame files' contents in order.
// The run from the Start! click until the menu is back, timed into `run_ms`; the folder
// made empty before and the files read back after are not part of it.
std::vector<std::string> animation(const fs::path& folder, double& run_ms) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    image_params = ImageParams{};
    RESO.assign("1024*768");
    vx::anim::animation_frames = vx::anim::AnimationFrames{};
    vx::anim::NRFRAMES = animation_frames;
    FILEE.assign("frame                                             ");
    run_ms = animation_click(5);  // Start!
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
    double ref_ms = 0.0;
    const std::vector<std::string> reference = animation(scratch / "reference", ref_ms);
    use_pixel_path(PixelPath::fast);
    std::vector<std::string> fast;
    const Timing t = time_fast_of([&] {
        double run_ms = 0.0;
        fast = animation(scratch / "fast", run_ms);
        return run_ms;
    });
    bool identical = fast == reference && ERRORMSG == MSG_ANIMATION_SAVED;
    for (const std::string& file : fast) identical = identical && !file.empty();
    char extra[64];
    std::snprintf(extra, sizeof extra, " frames_per_s=%.1f", animation_frames / (t.best_ms * 1e-3));
    print_line("animation", ref_ms, t, extra, identical);
    return identical;
}

// --- the preview's estimate against the render it predicts ---

// A view of the estimate lines: `g` the exponent X of Mandelbrot zX; a view with a cap of
// its own keeps it (no raising, no --cap-factor), and one with `reso` runs at it alone.
struct EstimateView {
    Scene scene;
    double g = 1.0;
    bool own_cap = false;
    const char* reso = nullptr;
};

void set_estimate_view(const EstimateView& v, const char* reso) {
    set_view(v.scene);
    G = v.g;
    RESO.assign(reso);
}

// The render as its Start runs it, timed as the program times it.
double render_ms(const EstimateView& v, const char* reso) {
    set_estimate_view(v, reso);
    BOKSTAV = ' ';
    vx::host::ftime(&T);
    START_FRACTAL();
    return milliseconds_between(T, W);
}

// No display, and the real clock: the waits for the user's eyes (the preview's hold
// above all) take their real time, as in the window.
class RealTimeBackend final : public vx::kit::Backend {
public:
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const vx::kit::Frame&) override {}
    void pump(vx::kit::InputSink&) override {}
    bool real_time() const override { return true; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void sleep(std::int64_t microseconds) override {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    }
    void tone(unsigned, std::int64_t) override {}
};

// The holds on the real clock (as in the window), or on the headless virtual one.
void use_clock(bool real) {
    if (real) {
        vx::kit::use_backend(std::make_unique<RealTimeBackend>());
    } else {
        fresh_kit();
    }
}

struct Precalc {
    double estimate_ms = 0.0;
    double precalc_ms = 0.0;  // what it cost the user: the preview and its hold
    std::vector<PieceTime> pieces;
    int workers = 1;
};

// The main menu's Precalc, its hold on the clock asked for.
Precalc precalc(const EstimateView& v, const char* reso, bool real_clock) {
    set_estimate_view(v, reso);
    use_clock(real_clock);
    vx::kit::RES800();
    BOKSTAV = ' ';
    Precalc result;
    const auto began = std::chrono::steady_clock::now();
    Estimate estimate(shared_worker_pool());
    DOFRACTAL2(&estimate);
    vx::ui::keep_preview_in_view(estimate);
    estimate.end_probe();
    result.precalc_ms = milliseconds_since(began);
    result.estimate_ms = estimate.preview_ms() * resolution_factor();
    result.pieces.assign(estimate.last_pieces().begin(), estimate.last_pieces().end());
    result.workers = estimate.workers();
    fresh_kit();
    return result;
}

// The estimate of the same measures without parts of it: the dots alone (nothing
// probed), or a piece stopped while it ran taken at what it had run (not the doubling).
double variant_ms(std::vector<PieceTime> pieces, int workers, bool probed, bool doubled) {
    for (PieceTime& p : pieces) {
        if (!probed) p.probed = PieceTime::Probed::no;
        if (!doubled && p.probed == PieceTime::Probed::stopped) {
            p.probed = PieceTime::Probed::done;
            p.ms = std::max(p.ms, p.forecast_ms);
        }
    }
    return picture_ms(pieces, workers);
}

struct Range {
    double low = 1e300, high = 0.0;
    void add(double x) {
        low = std::min(low, x);
        high = std::max(high, x);
    }
    void print(const char* name) const {
        if (high > 0.0) std::printf(" %s %.2f..%.2f", name, low, high);
    }
};

// The animation menu's Precalc, on the clock asked for; the estimate it shows.
double animation_precalc(bool real_clock, double& precalc_ms) {
    use_clock(real_clock);
    precalc_ms = animation_click(4);
    return vx::anim::TEMP_TIME7 * 60000.0;
}

// The animation menu's Precalc (held on the real clock, then on the virtual one) and
// Start!, into `folder`: `frames` frames from `v` to `zoom_by` times its zoom and
// `iter_by` times its cap at `reso`; the estimates against the run's calculation time.
void animation_estimate_line(const EstimateView& v, const char* reso, int frames, double zoom_by, double iter_by,
                             const fs::path& folder, Range& ratios, Range& headless_ratios) {
    fs::create_directories(folder);
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    set_estimate_view(v, reso);
    vx::anim::animation_frames = vx::anim::AnimationFrames{};
    vx::anim::set_start();
    ZOOM = zoom_by * v.scene.zoom;
    ITER = iter_by * v.scene.iter;
    vx::anim::set_end();
    vx::anim::NRFRAMES = static_cast<unsigned long>(frames);
    FILEE.assign("frame                                             ");
    double precalc_ms = 0.0;
    double headless_precalc_ms = 0.0;
    const double estimate_ms = animation_precalc(true, precalc_ms);
    const double headless_ms = animation_precalc(false, headless_precalc_ms);
    use_clock(true);
    animation_click(5);  // Start!
    const double run_ms = milliseconds_between(T, S);
    fresh_kit();
    fs::current_path(back);
    if (run_ms > 500) {
        ratios.add(estimate_ms / run_ms);
        headless_ratios.add(headless_ms / run_ms);
    }
    std::printf(
        "estimate animation=%s reso=%.4s iter=%.0f frames=%d zoom_by=%g iter_by=%g precalc_ms=%.0f "
        "headless_precalc_ms=%.0f run_ms=%.0f estimate_ms=%.0f ratio=%.2f headless_ratio=%.2f\n",
        v.scene.name, reso, v.scene.iter, frames, zoom_by, iter_by, precalc_ms, headless_precalc_ms, run_ms,
        estimate_ms, estimate_ms / run_ms, headless_ms / run_ms);
    std::fflush(stdout);
}

// The cap of every view is raised until its render takes more than half a second (and
// then multiplied by `cap_factor`, for renders longer than the preview's hold); then the
// preview runs as the main menu's Precalc runs it, held on the real clock, and again
// held on the headless one, and the render follows. False when `only` names no view.
bool estimate_lines(const std::string& only, double cap_factor, const fs::path& scratch) {
    const char* resolutions[] = {"320*200 ", "640*480 ", "800*600 ", "1024*768"};
    const EstimateView views[] = {
        {{"neck", -0.7501, 0.0003, 30.0, 20000.0, mandel}},
        {{"seahorse", -0.7436447860, 0.1318252536, 1e6, 20000.0, mandel}},
        {{"interior", -0.1, 0.0, 8.0, 200000.0, mandel}},
        {{"z4", 0.0, 0.0, 1.0, 20000.0, mandel_z4}},
        {{"fun", 0.0, -0.468085, 20.0, 20000.0, mandel_fun}},
        {{"elephant", 0.2502, 0.0001, 40.0, 20000.0, mandel}},
        {{"bulb3", -0.125, 0.6495, 50.0, 20000.0, mandel}},
        {{"cos", 0.0, 0.0, 1.0, 500.0, mandel_cos}},
        // Work spread over the pixels inside, at a library call a step.
        {{"zx", 0.0, 0.0, 1.0, 2e6, mandel_zx}, 2.5, true},
        // Deep in the neck: pieces by its edge run for seconds.
        {{"neck1000", -0.75, 0.0, 1000.0, 999999999.0, mandel}, 1.0, true, "1024*768"},
    };
    if (!only.empty() &&
        std::none_of(std::begin(views), std::end(views), [&](const EstimateView& v) { return only == v.scene.name; }))
        return false;
    Range ratios, headless_ratios, dots_ratios;
    std::vector<EstimateView> animated;  // the views at 640*480 with their caps
    for (const EstimateView& view : views)
        for (const char* reso : resolutions) {
            if (!only.empty() && only != view.scene.name) continue;
            if (view.reso != nullptr && std::strcmp(view.reso, reso) != 0) continue;
            EstimateView v = view;
            if (!v.own_cap) {
                for (int round = 0; round < 13 && render_ms(v, reso) < 500; ++round) v.scene.iter *= 2;
                v.scene.iter *= cap_factor;
            }
            if (std::strcmp(reso, "640*480 ") == 0 && !v.own_cap) animated.push_back(v);
            const Precalc real = precalc(v, reso, true);
            const Precalc headless = precalc(v, reso, false);
            set_estimate_view(v, reso);
            const double dots_ms = variant_ms(real.pieces, real.workers, false, true);
            const double ran_ms = variant_ms(real.pieces, real.workers, true, false);
            const double render = render_ms(v, reso);
            if (render > 500) {
                ratios.add(real.estimate_ms / render);
                headless_ratios.add(headless.estimate_ms / render);
                dots_ratios.add(dots_ms / render);
            }
            std::printf(
                "estimate view=%s reso=%.4s iter=%.0f render_ms=%.0f estimate_ms=%.0f ratio=%.2f "
                "headless_ratio=%.2f dots_ratio=%.2f ran_ratio=%.2f precalc_ms=%.0f headless_precalc_ms=%.0f\n",
                v.scene.name, reso, v.scene.iter, render, real.estimate_ms, real.estimate_ms / render,
                headless.estimate_ms / render, dots_ms / render, ran_ms / render, real.precalc_ms, headless.precalc_ms);
            std::fflush(stdout);
        }
    std::printf("estimates over 500 ms:");
    if (ratios.high > 0.0) {
        ratios.print("ratio");
        headless_ratios.print("headless_ratio");
        dots_ratios.print("dots_ratio");
        std::printf("\n");
    } else {
        std::printf(" none\n");
    }
    // Frames alike (twice the zoom over the run), and frames growing apart (sixteen times
    // the zoom, the cap doubled).
    Range animation_ratios, animation_headless_ratios;
    for (const EstimateView& v : animated) {
        animation_estimate_line(v, "640*480 ", 6, 2.0, 1.0, scratch / v.scene.name, animation_ratios,
                                animation_headless_ratios);
        animation_estimate_line(v, "640*480 ", 6, 16.0, 2.0, scratch / v.scene.name, animation_ratios,
                                animation_headless_ratios);
    }
    if (animation_ratios.high > 0.0) {
        std::printf("animations over 500 ms:");
        animation_ratios.print("ratio");
        animation_headless_ratios.print("headless_ratio");
        std::printf("\n");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    int threads = 0;
    bool estimates = false;
    double cap_factor = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--estimates") == 0) {
            estimates = true;
        } else if (std::strcmp(argv[i], "--cap-factor") == 0 && i + 1 < argc && std::atof(argv[i + 1]) >= 1.0) {
            cap_factor = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: vorbelix-bench [--scene NAME] [--threads N] [--estimates [--cap-factor N]]\n");
            return 2;
        }
    }
    const char* whole_jobs[] = {"picture-default", "picture-seahorse", "animation"};
    bool known = only.empty() || estimates;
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
    const auto with_scratch = [](const std::function<bool(const fs::path&)>& job) {
        std::string pattern = (fs::temp_directory_path() / "vorbelix-bench-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        if (made == nullptr) {
            std::perror("vorbelix-bench: temporary folder");
            return false;
        }
        const bool ok = job(made);
        fs::remove_all(made);
        return ok;
    };
    if (estimates) {
        return with_scratch([&](const fs::path& scratch) {
            if (estimate_lines(only, cap_factor, scratch)) return true;
            std::fprintf(stderr, "unknown view %s\n", only.c_str());
            return false;
        })
                   ? 0
                   : 2;
    }
    bool all_identical = true;
    for (const Scene& s : scenes)
        if (wanted(s.name)) all_identical = kernel_scene(s) && all_identical;
    if (wanted("picture-default")) all_identical = picture_scene("picture-default", scenes[0]) && all_identical;
    if (wanted("picture-seahorse")) all_identical = picture_scene("picture-seahorse", scenes[1]) && all_identical;
    if (wanted("animation")) {
        bool identical = true;
        if (!with_scratch([&](const fs::path& scratch) {
                identical = animation_scene(scratch);
                return true;
            }))
            return 2;
        all_identical = identical && all_identical;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    return all_identical ? 0 : 1;
}
