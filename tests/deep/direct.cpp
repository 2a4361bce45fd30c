/*
 * Computes reference pictures by iterating pixels one by one in MPFR, and measures how far another
 * picture departs from them. A view from make_view goes to direct_counts, which turns each pixel
 * into decimal text and calls direct_count on it; indexes_of maps the counts to colours for
 * compare_indexes. Rows are spread over threads that share a row counter and write to separate
 * elements of the result.
 */
#include "direct.h"

#include <gtest/gtest.h>

#include <mpfr.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "engine/colouring.h"

namespace vx::deep::testing {

// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value. A
// text that is refused fails the test, but a view still comes back.
View make_view(int fractaltype, const std::string& p, const std::string& q, const std::string& zoom, double iter,
               int width, int height) {
    View v;
    std::string error;
    v.fractaltype = fractaltype;
    EXPECT_TRUE(parse_coordinate(p, "p", v.p, error)) << error;
    EXPECT_TRUE(parse_coordinate(q, "q", v.q, error)) << error;
    EXPECT_TRUE(parse_zoom(zoom, "zoom", v.zoom, error)) << error;
    v.iter = iter;
    v.width = width;
    v.height = height;
    return v;
}

std::uint32_t direct_count(int fractaltype, const std::string& cx, const std::string& cy, double iter, long bits) {
    mpfr_t x, y, xx, yy, xy, t, u, px, py;
    // mpfr_t is an array type, so the list holds pointers to the variables themselves and not
    // copies. The same nine must be cleared at the end.
    for (mpfr_ptr v : {x, y, xx, yy, xy, t, u, px, py}) mpfr_init2(v, bits);
    mpfr_set_str(px, cx.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(py, cy.c_str(), 10, MPFR_RNDN);
    // mpfr_init2 leaves NaN, so the zeros must be set; the first step then yields c itself.
    mpfr_set_zero(x, 1);
    mpfr_set_zero(y, 1);
    // The explorer's frame: a step, K + 1, until escaped or K >= ITER; 0 at the cap.
    double k = 0;
    bool escaped = false;
    do {
        if (fractaltype == formula_z4) {
            // X^4 - 6X^2Y^2 + Y^4, 4X^3Y - 4XY^3
            mpfr_sqr(xx, x, MPFR_RNDN);
            // For X = Y = 1, t becomes 1 + 1 - 6 = -4 and u becomes 4 * 1 * (1 - 1) = 0, as (1 +
            // i)^4 = -4. Both parts are finished in t and u before x and y are overwritten.
            mpfr_sqr(yy, y, MPFR_RNDN);
            mpfr_mul(xy, x, y, MPFR_RNDN);
            mpfr_sqr(t, xx, MPFR_RNDN);
            mpfr_sqr(u, yy, MPFR_RNDN);
            mpfr_add(t, t, u, MPFR_RNDN);
            mpfr_mul(u, xx, yy, MPFR_RNDN);
            mpfr_mul_ui(u, u, 6, MPFR_RNDN);
            mpfr_sub(t, t, u, MPFR_RNDN);
            mpfr_sub(u, xx, yy, MPFR_RNDN);
            mpfr_mul(u, u, xy, MPFR_RNDN);
            mpfr_mul_ui(u, u, 4, MPFR_RNDN);
            mpfr_add(x, t, px, MPFR_RNDN);
            mpfr_add(y, u, py, MPFR_RNDN);
        } else {
            mpfr_sqr(xx, x, MPFR_RNDN);
            mpfr_sqr(yy, y, MPFR_RNDN);
            // The product needs the old x, so it is taken before x is replaced. formula_fun
            // differs only in the factor 3 for 2.
            mpfr_mul(xy, x, y, MPFR_RNDN);
            mpfr_mul_ui(xy, xy, fractaltype == formula_fun ? 3 : 2, MPFR_RNDN);
            mpfr_sub(x, xx, yy, MPFR_RNDN);
            mpfr_add(x, x, px, MPFR_RNDN);
            mpfr_add(y, xy, py, MPFR_RNDN);
        }
        k = k + 1;
        mpfr_sqr(t, x, MPFR_RNDN);
        mpfr_sqr(u, y, MPFR_RNDN);
        mpfr_add(t, t, u, MPFR_RNDN);
        // The test is on the squared magnitude after the step, and exactly 4 counts as escaped: c
        // = 2 gives count 1.
        escaped = mpfr_cmp_ui(t, 4) >= 0;
    } while (!escaped && k < iter);
    // An escape on the very step that reaches the cap also gives 0. With iter 60.5 the loop can
    // run to k = 61, so the highest count returned is 60.
    if (k >= iter) k = 0;
    for (mpfr_ptr v : {x, y, xx, yy, xy, t, u, px, py}) mpfr_clear(v);
    return static_cast<std::uint32_t>(k);
}

std::vector<std::uint32_t> direct_counts(const View& view, int extra_bits) {
    const long bits = precision_bits(view) + extra_bits;
    // A bit is worth about 0.30103 decimal digits, so 200 bits give 60 + 10 = 70 digits, enough
    // that the text does not limit the precision.
    const int digits = static_cast<int>(bits * 0.302) + 10;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic increment hands each row to one thread, and a thread ends when it draws a
        // number past the last row.
        for (int y = next++; y < view.height; y = next++) {
            const std::string cy = pixel_text(view, 0, y, true, digits);
            for (int x = 0; x < view.width; ++x)
                counts[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                       static_cast<std::size_t>(x)] =
                    direct_count(view.fractaltype, pixel_text(view, x, 0, false, digits), cy, view.iter, bits);
        }
    };
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0, and at least one worker is needed.
    const unsigned n = std::max(1U, std::min(8U, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i) workers.emplace_back(work);
    // The workers hold references to locals of this function, so all must end before it returns.
    for (auto& w : workers) w.join();
    return counts;
}

std::vector<std::uint8_t> indexes_of(const std::vector<std::uint32_t>& counts) {
    std::vector<std::uint8_t> out(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) out[i] = static_cast<std::uint8_t>(engine::colour_index(counts[i]));
    return out;
}

Agreement compare_indexes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                          int height) {
    Agreement r;
    r.total = static_cast<long>(width) * height;
    std::vector<bool> differs(static_cast<std::size_t>(r.total));
    std::set<int> seen;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            // Distinct colours are taken from b alone, the reference, whether or not the pixel
            // agrees.
            seen.insert(b[i]);
            if (a[i] != b[i]) {
                differs[i] = true;
                ++r.differing;
                if (r.differing <= 5)
                    r.where += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(a[i]) +
                               " vs " + std::to_string(b[i]);
            }
        }
    r.distinct = static_cast<int>(seen.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)])
                continue;
            // Only the right neighbour and the three below are looked at, so a pair is found from
            // its upper or left pixel: (3,2) finds (2,3) with dx = -1, dy = 1. This needs a second
            // pass, as the marks ahead must already be set.
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dy == 0 && dx <= 0) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= width || ny >= height) continue;
                    if (differs[static_cast<std::size_t>(ny) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(nx)])
                        r.touching = true;
                }
        }
    return r;
}

}  // namespace vx::deep::testing
