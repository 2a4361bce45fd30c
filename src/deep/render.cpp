#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "deep/bla.h"
#include "deep/deep.h"
#include "deep/perturb.h"
#include "deep/plane.h"
#include "deep/real.h"
#include "deep/reference.h"
#include "deep/rows.h"
#include "engine/colouring.h"
#include "engine/row_pool.h"

namespace vx::deep {

namespace {

// The reference never runs longer than this; a pixel that reaches its end starts
// again from the reference's start (it rebases), so longer caps still work.
constexpr long max_reference_steps = 1L << 20;
// Views whose pixels are closer than this need differences with exponents of their own.
constexpr double extended_below_log2 = -440;

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

FloatExp to_floatexp(mpfr_srcptr v) {
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, v, MPFR_RNDN);
    return FloatExp::from_parts(m, e);
}

// The reference: the centre's orbit, unless it escapes before the cap. Pixels that
// outlive their reference fall back to its start, and where they cluster far from
// it (near a repelling point on the circle, say) doubles cannot hold them apart; so
// then the longest orbit of a few points spread over the view is taken instead.
bool choose_reference(const View& view, long bits, long steps, bool extended, const FloatExp& rx, const FloatExp& ry,
                      const std::atomic<bool>* stop, ReferenceOrbit& orbit, FloatExp& at_x, FloatExp& at_y) {
    at_x = FloatExp();
    at_y = FloatExp();
    if (!compute_reference(view.fractaltype, view.p, view.q, at_x, at_y, bits, steps, extended, stop, orbit))
        return false;
    if (!orbit.escaped) return true;
    constexpr int across = 7, down = 5;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            const double fx = (i + 0.5) / across - 0.5, fy = (j + 0.5) / down - 0.5;
            if (fx == 0 && fy == 0) continue;
            ReferenceOrbit candidate;
            const FloatExp cx = rx * fx, cy = ry * fy;
            if (!compute_reference(view.fractaltype, view.p, view.q, cx, cy, bits, steps, extended, stop, candidate))
                return false;
            if (candidate.last() > orbit.last() || (!candidate.escaped && orbit.escaped)) {
                orbit = std::move(candidate);
                at_x = cx;
                at_y = cy;
                if (!orbit.escaped) return true;
            }
        }
    return true;
}

// Every row's counts handed to `row_done(y, counts)` on the worker that computed it.
bool render_rows(const View& view, const Hooks& hooks, Stats* stats, std::string* error,
                 const std::function<void(int y, const std::uint32_t* counts)>& row_done) {
    Stats local;
    Stats& st = stats != nullptr ? *stats : local;
    st = Stats{};
    if (std::string why = deep_refusal(view); !why.empty()) {
        if (error != nullptr) *error = why;
        return false;
    }
    if (error != nullptr) error->clear();
    const int width = view.width, height = view.height;

    const long bits = precision_bits(view);
    st.precision = static_cast<int>(bits);
    const double cap = std::ceil(view.iter);
    const long nmax = cap < 1 ? 1 : static_cast<long>(cap);

    // The plane size and the offsets of every column and row from the centre:
    // RANGEX * (x / MAXX - 1/2) = RANGEX * (2x - MAXX) / (2 MAXX).
    Real rangex(bits), rangey(bits);
    plane_size(view, bits, rangex.get(), rangey.get());
    const FloatExp rx = to_floatexp(rangex.get()), ry = to_floatexp(rangey.get());
    std::vector<FloatExp> column(static_cast<std::size_t>(width)), row(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x)
        column[static_cast<std::size_t>(x)] = rx * (static_cast<double>(2 * x - (width - 1)) / (2.0 * (width - 1)));
    for (int y = 0; y < height; ++y)
        row[static_cast<std::size_t>(y)] = ry * (static_cast<double>(2 * y - (height - 1)) / (2.0 * (height - 1)));
    const double spacing_log2 =
        std::min(static_cast<double>(rx.e) + std::log2(std::fabs(rx.m)) - std::log2(width - 1.0),
                 static_cast<double>(ry.e) + std::log2(std::fabs(ry.m)) - std::log2(height - 1.0));
    st.extended = spacing_log2 < extended_below_log2;

    const auto start = std::chrono::steady_clock::now();
    ReferenceOrbit orbit;
    FloatExp ref_x, ref_y;  // where the reference is, as an offset from the centre
    if (!choose_reference(view, bits, std::min(nmax, max_reference_steps), st.extended, rx, ry, hooks.stop, orbit,
                          ref_x, ref_y))
        return false;
    // The pixels' offsets from the reference instead of the centre.
    if (!ref_x.is_zero() || !ref_y.is_zero()) {
        for (FloatExp& c : column) c = c - ref_x;
        for (FloatExp& r : row) r = r - ref_y;
    }
    st.reference_length = orbit.last();
    std::unique_ptr<Bla> bla;
    if (hooks.approximation) {
        // The largest offset of any pixel: half the view's diagonal.
        const double hx = rx.to_double() / 2, hy = ry.to_double() / 2;
        bla = std::make_unique<Bla>(view.fractaltype, orbit, std::sqrt(hx * hx + hy * hy), bla_epsilon, hooks.stop);
        if (!bla->complete()) return false;
    }
    st.reference_ms = milliseconds_since(start);

    const auto pixels_start = std::chrono::steady_clock::now();
    Perturbation k;
    k.fractaltype = view.fractaltype;
    k.reference = &orbit;
    k.bla = bla.get();
    k.nmax = nmax;
    k.extended = st.extended;
    k.stop = hooks.stop;
    std::atomic<std::uint64_t> steps{0}, skipped{0}, rebases{0};
    std::atomic<bool> short_of_memory{false};
    bool stopped = false;
    // The workers asked for on a pool of their own, as on the double path; else the shared pool.
    std::unique_ptr<engine::WorkerPool> own;
    if (hooks.threads > 0) own = std::make_unique<engine::WorkerPool>(hooks.threads);
    engine::WorkerPool& pool = own ? *own : engine::shared_worker_pool();
    st.threads = run_rows(
        pool, height, hooks.stop, hooks.progress,
        [&](int y) {
            PixelCounters c;
            // Nothing a worker allocates may throw: that would end the program.
            const std::unique_ptr<std::uint32_t[]> line(new (std::nothrow)
                                                            std::uint32_t[static_cast<std::size_t>(width)]);
            if (!line) {
                short_of_memory.store(true);
                return false;
            }
            bool whole = true;
            for (int x = 0; x < width && whole; ++x)
                whole = perturbed_count(k, column[static_cast<std::size_t>(x)], row[static_cast<std::size_t>(y)], c,
                                        line[static_cast<std::size_t>(x)]);
            // A row cut short by the stop flag is never handed on as if it were whole.
            if (whole) row_done(y, line.get());
            steps += c.steps;
            skipped += c.skipped;
            rebases += c.rebases;
            return whole;
        },
        stopped);
    st.pixels_ms = milliseconds_since(pixels_start);
    st.steps = steps.load();
    st.skipped = skipped.load();
    st.rebases = rebases.load();
    st.short_of_memory = short_of_memory.load();
    return !stopped;
}

}  // namespace

bool render_deep_counts(const View& view, std::vector<std::uint32_t>& counts, const Hooks& hooks, Stats* stats,
                        std::string* error) {
    counts.clear();
    if (!deep_refusal(view).empty()) return render_rows(view, hooks, stats, error, {});
    const auto width = static_cast<std::size_t>(view.width);
    counts.assign(width * static_cast<std::size_t>(view.height), 0);
    return render_rows(view, hooks, stats, error, [&](int y, const std::uint32_t* line) {
        std::copy(line, line + width,
                  counts.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    });
}

bool render_deep_indexes(const View& view, std::uint8_t* out, std::ptrdiff_t stride, const Hooks& hooks, Stats* stats,
                         std::string* error) {
    return render_rows(view, hooks, stats, error, [&](int y, const std::uint32_t* line) {
        std::uint8_t* to = out + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < view.width; ++x) to[x] = static_cast<std::uint8_t>(engine::colour_index(line[x]));
    });
}

}  // namespace vx::deep
