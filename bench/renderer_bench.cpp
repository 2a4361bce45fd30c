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
#include "host/closing.h"
#include "host/host.h"
#include "kit/display.h"
#include "kit/kit.h"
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
#include "engine/row_handoff.h"
#include "engine/row_pool.h"
#include "host/input.h"
#include "host/script.h"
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
    std::snprintf(extra, sizeof extra, " fast_giter_per_s=%.2f", reference_steps(reference, s.iter) / (t.best_ms * 1e-3) / 1e9);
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

// The render as its Start runs it, timed as the program times it.
double render_ms(const Scene& v, const char* reso) {
    set_view(v);
    RESO.assign(reso);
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

// The animation menu's Precalc and Start! on the real clock, into `folder`: `frames`
// frames from `s` to `zoom_by` times its zoom and `iter_by` times its cap at `reso`; the
// estimate against the run's calculation time.
void animation_estimate_line(const Scene& s, const char* reso, int frames, double zoom_by, double iter_by,
                             const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    vx::kit::use_backend(std::make_unique<RealTimeBackend>());
    set_view(s);
    RESO.assign(reso);
    vx::anim::animation_frames = vx::anim::AnimationFrames{};
    vx::anim::set_start();
    ZOOM = zoom_by * s.zoom;
    ITER = iter_by * s.iter;
    vx::anim::set_end();
    vx::anim::NRFRAMES = static_cast<unsigned long>(frames);
    FILEE.assign("frame                                             ");
    const double precalc_ms = animation_click(4);  // Precalc
    const double estimate_ms = preview_work_ms() * resolution_factor();
    animation_click(5);  // Start!
    const double run_ms = milliseconds_between(T, S);
    fresh_kit();
    fs::current_path(back);
    std::printf("estimate animation=%s reso=%.4s iter=%.0f frames=%d zoom_by=%g iter_by=%g precalc_ms=%.0f run_ms=%.0f "
                "estimate_ms=%.0f ratio=%.2f\n",
                s.name, reso, s.iter, frames, zoom_by, iter_by, precalc_ms, run_ms, estimate_ms, estimate_ms / run_ms);
    std::fflush(stdout);
}

// The cap of every view is raised until its render takes more than half a second (and
// then multiplied by `cap_factor`, for renders longer than the preview's hold); then the
// preview runs as the main menu's Precalc runs it, held on the screen for its time
// with its probe running, and the render follows. `before` is the estimate from the
// kernels' time of the preview's pieces spread over the workers times the factor, with
// neither the pieces played out nor any pixel of the picture computed.
// False when `only` names no view.
bool estimate_lines(const std::string& only, double cap_factor, const fs::path& scratch) {
    const char* resolutions[] = {"320*200 ", "640*480 ", "800*600 ", "1024*768"};
    const Scene views[] = {
        {"neck", -0.7501, 0.0003, 30.0, 20000.0, mandel},
        {"seahorse", -0.7436447860, 0.1318252536, 1e6, 20000.0, mandel},
        {"interior", -0.1, 0.0, 8.0, 200000.0, mandel},
        {"z4", 0.0, 0.0, 1.0, 20000.0, mandel_z4},
        {"fun", 0.0, -0.468085, 20.0, 20000.0, mandel_fun},
        {"elephant", 0.2502, 0.0001, 40.0, 20000.0, mandel},
        {"bulb3", -0.125, 0.6495, 50.0, 20000.0, mandel},
        {"cos", 0.0, 0.0, 1.0, 500.0, mandel_cos},
    };
    if (!only.empty() && std::none_of(std::begin(views), std::end(views), [&](const Scene& s) { return only == s.name; }))
        return false;
    double lowest = 1e300, highest = 0.0, lowest_before = 1e300, highest_before = 0.0;
    std::vector<Scene> animated;  // the views at 640*480 with their caps
    for (const Scene& s : views)
        for (const char* reso : resolutions) {
            if (!only.empty() && only != s.name) continue;
            Scene v = s;
            for (int round = 0; round < 13 && render_ms(v, reso) < 500; ++round) v.iter *= 2;
            v.iter *= cap_factor;
            if (std::strcmp(reso, "640*480 ") == 0) animated.push_back(v);
            set_view(v);
            RESO.assign(reso);
            vx::kit::RES800();
            BOKSTAV = ' ';
            reset_preview_work();
            const auto began = std::chrono::steady_clock::now();
            DOFRACTAL2();
            const double preview_ms = milliseconds_since(began);
            const double before_ms =
                screen_job().busy_ms() / std::max(1, shared_worker_pool().threads()) * resolution_factor();
            // The hold as Precalc keeps it, on the real clock.
            vx::kit::use_backend(std::make_unique<RealTimeBackend>());
            vx::ui::keep_preview_in_view();
            end_preview_probe();
            fresh_kit();
            const double estimate_ms = preview_work_ms() * resolution_factor();
            const double render = render_ms(v, reso);
            const double ratio = estimate_ms / render;
            const double before = before_ms / render;
            if (render > 500) {
                lowest = std::min(lowest, ratio);
                highest = std::max(highest, ratio);
                lowest_before = std::min(lowest_before, before);
                highest_before = std::max(highest_before, before);
            }
            std::printf("estimate view=%s reso=%.4s iter=%.0f preview_ms=%.2f render_ms=%.0f estimate_ms=%.0f "
                        "ratio=%.2f before_ratio=%.2f wall_ratio=%.2f\n",
                        s.name, reso, v.iter, preview_ms, render, estimate_ms, ratio, before,
                        preview_ms * resolution_factor() / render);
            std::fflush(stdout);
        }
    if (highest > 0.0) {
        std::printf("estimates over 500 ms: ratio %.2f..%.2f, before_ratio %.2f..%.2f\n", lowest, highest,
                    lowest_before, highest_before);
    } else {
        std::printf("estimates over 500 ms: none\n");
    }
    // Frames alike (twice the zoom over the run), and frames growing apart (sixteen times
    // the zoom, the cap doubled).
    for (const Scene& v : animated) {
        animation_estimate_line(v, "640*480 ", 6, 2.0, 1.0, scratch / v.name);
        animation_estimate_line(v, "640*480 ", 6, 16.0, 2.0, scratch / v.name);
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
