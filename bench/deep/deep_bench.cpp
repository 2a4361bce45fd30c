// vorbelix-deep-bench: deep pictures timed, the reference orbit apart from the pixels,
// with and without the bilinear approximation in one run. See bench/README.md.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deep/deep.h"

namespace {

using namespace vx::deep;

// Coordinates and zoom stay decimal text because a double keeps only about 17 significant digits
// and cannot hold 1e400 at all. main turns them into a View with parse_coordinate and parse_zoom;
// only the cap, iter, is small enough to be a plain number.
struct Scene {
    const char* name;
    int fractaltype;
    const char* p;
    const char* q;
    const char* zoom;
    double iter;
};

// A minibrot of period 69 beside c = i: spirals and filaments at zoom 1e50.
constexpr Scene scenes[] = {
    {"spiral", formula_mandel,
     "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26",
     "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1", "1e50", 20000},
    // Inside a minibrot of period 18774 in the seahorse valley: every pixel runs to the
    // cap, the case where skipping steps matters most.
    {"inside", formula_mandel, "-8.8039158089608633804411016028008722618734185214491723478669259943630464e-1",
     "-2.1956049484914863638732589164247396482119813379725536045433973709142280e-1", "1e50", 20000},
    // c = i at zoom 1e400: the differences need exponents of their own.
    {"extended", formula_mandel, "0", "1", "1e400", 5000},
    {"dive", formula_mandel, "0", "1", "1e94", 950},
    {"z4", formula_z4, "-1.2599210498948731647672106072782283505702514647015079800819751121552996765139595", "0",
     "1e40", 20000},
};

// Both sides must be at least 2. sscanf writes w and h before the range test, so a rejected size
// has already overwritten them; main then prints the usage and exits, so those values are never
// rendered.
bool parse_size(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 1 && h > 1; }

}  // namespace

// Returns 2 for a bad command line, 1 when a scene fails to parse or render or when too many
// pixels differ, else 0.
int main(int argc, char** argv) {
    const char* only = nullptr;
    int threads = 0, width = 1920, height = 1080;
    bool compare = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && parse_size(argv[i + 1], width, height)) {
            // parse_size read argv[i + 1] without moving on, so the value is stepped over here.
            ++i;
        } else if (std::strcmp(argv[i], "--no-compare") == 0) {
            compare = false;
        } else {
            std::fprintf(stderr,
                         "usage: vorbelix-deep-bench [--scene NAME] [--threads N] [--size WxH] [--no-compare]\n");
            return 2;
        }
    }
    int status = 0;
    for (const Scene& s : scenes) {
        if (only != nullptr && std::strcmp(only, s.name) != 0) continue;
        View v;
        std::string error;
        v.fractaltype = s.fractaltype;
        // The first failing parse stops the chain, so the message printed belongs to that value.
        if (!parse_coordinate(s.p, "p", v.p, error) || !parse_coordinate(s.q, "q", v.q, error) ||
            !parse_zoom(s.zoom, "zoom", v.zoom, error)) {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
        v.iter = s.iter;
        v.width = width;
        v.height = height;
        std::vector<std::uint32_t> with, without;
        Hooks hooks;
        hooks.threads = threads;
        Stats a;
        // The clock starts after parsing, so the total covers the render call alone.
        const auto start = std::chrono::steady_clock::now();
        if (!render_deep_counts(v, with, hooks, &a, &error)) {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
        const double total =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        long inside = 0;
        double sum = 0;
        // A count of 0 marks a pixel that reached the cap, so it is charged the full cap. With a
        // cap of 20000, counts 0 and 100 give one pixel inside and a mean of 10050 steps.
        for (std::uint32_t k : with) {
            inside += k == 0;
            sum += k == 0 ? v.iter : k;
        }
        std::printf(
            "%-9s %dx%d zoom %s ITER %.0f: %.0f ms in all, reference orbit %.0f ms (%ld steps, %d bits), "
            "pixels %.0f ms on %d threads; %.1f %% at the cap, %.0f steps a pixel; steps %.3g done, %.3g skipped, %.3g "
            "rebases%s\n",
            s.name, width, height, s.zoom, s.iter, total, a.reference_ms, a.reference_length, a.precision, a.pixels_ms,
            a.threads, 100.0 * static_cast<double>(inside) / static_cast<double>(with.size()),
            sum / static_cast<double>(with.size()), static_cast<double>(a.steps), static_cast<double>(a.skipped),
            static_cast<double>(a.rebases), a.extended ? ", extended exponents" : "");
        if (!compare) continue;
        // The same view and thread count run again with only this switch changed, so the two pixel
        // times can be compared.
        hooks.approximation = false;
        Stats b;
        render_deep_counts(v, without, hooks, &b, &error);
        long differ = 0;
        for (std::size_t i = 0; i < with.size(); ++i) differ += with[i] != without[i];
        // The speedup divides pixel times only, leaving the reference orbit out: 900 ms against
        // 300 ms prints 3.0x.
        std::printf("%-9s   step by step: pixels %.0f ms; the approximation %.1fx faster, %ld pixels of %zu differ\n",
                    s.name, b.pixels_ms, b.pixels_ms / a.pixels_ms, differ, with.size());
        // More than one differing pixel in a thousand fails the run. At 1920x1080, 2073600 pixels,
        // 2073 differences pass and 2074 set the status; the remaining scenes still run.
        if (differ * 1000 > static_cast<long>(with.size())) status = 1;
    }
    return status;
}
