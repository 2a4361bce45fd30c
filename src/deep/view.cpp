/*
 * Decides whether a view needs the deep path, whether that path accepts it and how many bits it
 * takes, and turns pixels into plane coordinates. The plane size comes from one routine, on which
 * both the pixel spacing and the coordinate text are built. Spacings are compared as base-2
 * logarithms, since a deep one can be too small for a double. Those divide by width - 1 and height
 * - 1, so sides below 2 have to be turned away first.
 */
#include <cmath>
#include <cstdio>

#include "deep/deep.h"
#include "deep/plane.h"
#include "deep/real.h"

namespace vx::deep {

namespace {

// The larger of 1, |P| and |Q| (to a few digits; only compared with).
double centre_magnitude(const View& view) {
    // Starting from 1 keeps the spacing limit above zero for a centre at the origin, and the
    // logarithm in precision_bits from going negative.
    double m = 1.0;
    for (const Decimal* d : {&view.p, &view.q}) {
        const double v = std::fabs(d->to_double());
        if (v > m) m = v;
    }
    return m;
}

const char* formula_name(int fractaltype) {
    switch (fractaltype) {
        case formula_mandel: return "Mandelbrot";
        case formula_zx: return "Mandelbrot zX";
        case formula_z4: return "Mandelbrot z4";
        case formula_fun: return "Mandelbrot fun";
        case formula_cos: return "Mandelbrot cos";
        default: return "?";
    }
}

}  // namespace

// Both outputs must be initialised by the caller, and each result is rounded to the precision its
// output already has. The height is computed first because the square case derives the width from
// it.
void plane_size(const View& view, long bits, mpfr_ptr rangex, mpfr_ptr rangey) {
    Real zoom(bits, view.zoom);
    Real height(bits, Decimal::from_double(4.0));
    mpfr_div(rangey, height.get(), zoom.get(), MPFR_RNDN);
    if (view.square) {
        // At zoom 1 and 801x601 the height 4 gives a width of 4 * 800 / 600, about 5.33.
        mpfr_mul_si(rangex, rangey, view.width - 1, MPFR_RNDN);
        mpfr_div_si(rangex, rangex, view.height - 1, MPFR_RNDN);
    } else {
        Decimal width;
        std::string error;
        // 5.4 has no exact binary form, so it is read from decimal text at full precision; a
        // double would be right to only about 53 bits. 4.0 is exact either way.
        Decimal::parse("5.4", width, error);
        Real w(bits, width);
        mpfr_div(rangex, w.get(), zoom.get(), MPFR_RNDN);
    }
}

// The distance between neighbouring pixels, the smaller of across and down.
static double pixel_log2(const View& view) {
    Real rangex(64), rangey(64);
    plane_size(view, 64, rangex.get(), rangey.get());
    mpfr_div_si(rangex.get(), rangex.get(), view.width - 1, MPFR_RNDN);
    mpfr_div_si(rangey.get(), rangey.get(), view.height - 1, MPFR_RNDN);
    mpfr_srcptr smaller = mpfr_cmp(rangex.get(), rangey.get()) < 0 ? rangex.get() : rangey.get();
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, smaller, MPFR_RNDN);
    // The mantissa lies in [0.5, 1), so its logarithm is harmless however small the spacing:
    // 2^-2000 comes as 0.5 and -1999, giving -1 - 1999 = -2000.
    return std::log2(mantissa) + static_cast<double>(exponent);
}

bool needs_deep(const View& view) {
    if (view.width < 2 || view.height < 2) return false;
    // The limit grows with the centre because neighbouring doubles lie further apart at larger
    // magnitudes.
    return pixel_log2(view) < std::log2(switch_ratio * centre_magnitude(view));
}

std::string deep_refusal(const View& view) {
    char line[256];
    if (view.fractaltype < formula_mandel || view.fractaltype > formula_cos) {
        std::snprintf(line, sizeof line, "unknown formula %d", view.fractaltype);
        return line;
    }
    // Has to come before the zoom limit below, which divides by the sides less one.
    if (view.width < 2 || view.height < 2 || view.width > max_side || view.height > max_side) {
        std::snprintf(line, sizeof line, "the picture size %dx%d is out of range (2 to %d each way)", view.width,
                      view.height, max_side);
        return line;
    }
    // NaN would pass the comparison alone, hence isfinite. Small or negative counts are accepted;
    // render_rows raises its cap to at least 1.
    if (!std::isfinite(view.iter) || view.iter > max_iter) {
        std::snprintf(line, sizeof line, "the iteration count %g is out of range (at most %g)", view.iter, max_iter);
        return line;
    }
    if (view.fractaltype == formula_zx || view.fractaltype == formula_cos) {
        // The deepest zoom the double path takes at this size and centre.
        const double limit_log2 = std::log2(switch_ratio * centre_magnitude(view));
        View at_one = view;
        at_one.zoom = Decimal::from_double(1.0);
        // Spacing is inversely proportional to zoom, so the spacing at zoom 1 over the limit is
        // the largest zoom: 2^-7 against 2^-40 would give 2^33.
        const double deepest = std::exp2(pixel_log2(at_one) - limit_log2);
        std::snprintf(line, sizeof line,
                      "\"%s\" has no deep zoom: at %dx%d its zoom must stay below about %.3g, the reach of doubles",
                      formula_name(view.fractaltype), view.width, view.height, deepest);
        return line;
    }
    // An empty text means the view is accepted.
    return {};
}

int precision_bits(const View& view) {
    // log2 of the zoom, the size and the centre's magnitude, each rounded up.
    const double zoom_bits = std::max(0.0, std::ceil(static_cast<double>(view.zoom.decimal_exponent()) * 3.3219281));
    const double size_bits = std::ceil(std::log2(static_cast<double>(std::max(view.width, view.height))));
    const double centre_bits = std::ceil(std::log2(centre_magnitude(view)));
    // A zoom exponent of 30 gives 100 bits, 800x600 gives 10 and a centre within 1 of the origin
    // gives 0; with the 64 spare bits that makes 174.
    return static_cast<int>(zoom_bits + size_bits + centre_bits) + 64;
}

// Computes centre - range / 2 + range * at / max, so pixel 0 lies on one edge and pixel `max` on
// the opposite one. The bits added to the rendering precision keep the rounding of these steps
// below it.
std::string pixel_text(const View& view, int x, int y, bool imaginary, int digits) {
    const long bits = precision_bits(view) + 64;
    Real rangex(bits), rangey(bits);
    plane_size(view, bits, rangex.get(), rangey.get());
    Real range = imaginary ? rangey : rangex;
    const long max = imaginary ? view.height - 1 : view.width - 1;
    const long at = imaginary ? y : x;
    Real c(bits, imaginary ? view.q : view.p);
    Real t(bits);
    mpfr_div_ui(t.get(), range.get(), 2, MPFR_RNDN);
    mpfr_sub(c.get(), c.get(), t.get(), MPFR_RNDN);
    mpfr_mul_si(t.get(), range.get(), at, MPFR_RNDN);
    mpfr_div_si(t.get(), t.get(), max, MPFR_RNDN);
    mpfr_add(c.get(), c.get(), t.get(), MPFR_RNDN);
    return c.text(digits);
}

engine::FrameView double_view(const View& view) {
    engine::FrameView v;
    v.fractaltype = view.fractaltype;
    v.p = view.p.to_double();
    v.q = view.q.to_double();
    // The zoom is inverted first and then multiplied, unlike the direct division in plane_size, so
    // the last bits of the two may differ.
    const double zoom2 = 1 / view.zoom.to_double();
    v.rangey = zoom2 * 4.0;
    v.rangex = view.square ? v.rangey * (view.width - 1) / (view.height - 1) : zoom2 * 5.4;
    v.iter = view.iter;
    v.g = view.g;
    return v;
}

}  // namespace vx::deep
