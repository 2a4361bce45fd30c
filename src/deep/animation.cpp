#include <cmath>

#include "deep/deep.h"
#include "deep/real.h"

namespace vx::deep {

namespace {

View view_at(const View& base, const FrameSet& set) {
    View v = base;
    v.p = set.p;
    v.q = set.q;
    v.zoom = set.zoom;
    return v;
}

}  // namespace

FrameValues frame_values(const Animation& animation, unsigned long k, int width, int height, bool square) {
    FrameValues f;
    View& v = f.view;
    v.fractaltype = animation.fractaltype;
    v.width = width;
    v.height = height;
    v.square = square;
    const FrameSet& a = animation.start;
    const FrameSet& b = animation.end;
    const unsigned long frames = animation.frames == 0 ? 1 : animation.frames;
    // The explorer's arithmetic: the difference divided by the frame count, then
    // multiplied by the frame number, in doubles.
    const double n = static_cast<double>(frames);
    const double step = static_cast<double>(k);
    v.iter = ((b.iter - a.iter) / n) * step + a.iter;
    v.g = ((b.g - a.g) / n) * step + a.g;

    const double p0 = a.p.to_double(), p1 = b.p.to_double();
    const double q0 = a.q.to_double(), q1 = b.q.to_double();
    const double zoom0 = a.zoom.to_double(), zoom1 = b.zoom.to_double();
    if (std::isfinite(zoom0) && std::isfinite(zoom1) && zoom0 > 0 && zoom1 > 0) {
        const double factor = std::pow(zoom1 / zoom0, 1.0 / n);
        double zoom = zoom0;
        for (unsigned long i = 0; i < k; ++i) zoom = zoom * factor;
        View dv = v;
        dv.p = Decimal::from_double(((p1 - p0) / n) * step + p0);
        dv.q = Decimal::from_double(((q1 - q0) / n) * step + q0);
        dv.zoom = Decimal::from_double(zoom);
        if (std::isfinite(zoom) && zoom > 0 && !needs_deep(dv)) {
            f.view = dv;
            f.exact_double = true;
            return f;
        }
    }

    // Past the double range: the same rules at the precision of the deeper end.
    const long bits = std::max(precision_bits(view_at(v, a)), precision_bits(view_at(v, b))) + 32;
    const int digits = static_cast<int>(std::ceil(static_cast<double>(bits) * 0.30103)) + 2;
    auto linear = [&](const Decimal& from, const Decimal& to) {
        Real x0(bits, from), x1(bits, to), t(bits);
        mpfr_sub(t.get(), x1.get(), x0.get(), MPFR_RNDN);
        mpfr_div_ui(t.get(), t.get(), frames, MPFR_RNDN);
        mpfr_mul_ui(t.get(), t.get(), k, MPFR_RNDN);
        mpfr_add(t.get(), t.get(), x0.get(), MPFR_RNDN);
        return t.decimal(digits);
    };
    v.p = linear(a.p, b.p);
    v.q = linear(a.q, b.q);
    // The chain zoom_k = zoom_(k-1) * (end / start)^(1/N) from the start zoom, taken at
    // once as start * factor^k: the same value up to rounding far below a pixel.
    Real z0(bits, a.zoom), z1(bits, b.zoom), factor(bits);
    mpfr_div(factor.get(), z1.get(), z0.get(), MPFR_RNDN);
    mpfr_rootn_ui(factor.get(), factor.get(), frames, MPFR_RNDN);
    mpfr_pow_ui(factor.get(), factor.get(), k, MPFR_RNDN);
    mpfr_mul(z0.get(), z0.get(), factor.get(), MPFR_RNDN);
    v.zoom = z0.decimal(digits);
    return f;
}

}  // namespace vx::deep
