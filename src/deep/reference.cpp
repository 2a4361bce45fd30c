/*
 * Iterates the orbit of one point in MPFR numbers and records each step rounded to doubles. The
 * point is the decimal centre plus an offset; every pass squares, applies the formula, adds the
 * point and stores the result through `keep`. That lambda also leaves the squared modulus in
 * `norm`, which the escape test reads right after it. `t` and `u` are scratch shared by `keep` and
 * the formulas, so nothing in them survives from one step to the next.
 */
#include "deep/reference.h"

#include "deep/real.h"

namespace vx::deep {

bool compute_reference(int fractaltype, const Decimal& p, const Decimal& q, const FloatExp& dp, const FloatExp& dq,
                       long bits, long steps, bool extended, const std::atomic<bool>* stop, ReferenceOrbit& out) {
    // Drops any earlier orbit and its escaped flag. After a return of false the points computed so
    // far remain in `out`.
    out = ReferenceOrbit{};
    out.z.reserve(static_cast<std::size_t>(steps) + 1);
    Real cx(bits, p), cy(bits, q);
    Real x(bits), y(bits), xx(bits), yy(bits), xy(bits), t(bits), u(bits), norm(bits);
    for (auto [c, d] : {std::pair{&cx, &dp}, std::pair{&cy, &dq}}) {
        // The offset is m * 2^e; scaling inside MPFR keeps it when 2^e is below the range of
        // doubles.
        mpfr_set_d(t.get(), d->m, MPFR_RNDN);
        mpfr_mul_2si(t.get(), t.get(), d->e, MPFR_RNDN);
        mpfr_add(c->get(), c->get(), t.get(), MPFR_RNDN);
    }
    auto keep = [&] {
        mpfr_sqr(t.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(u.get(), y.get(), MPFR_RNDN);
        mpfr_add(norm.get(), t.get(), u.get(), MPFR_RNDN);
        // Subtracted before the rounding to double: a norm of 4 - 2^-60 would round to 4 and the
        // difference to 0, while here -2^-60 is kept.
        mpfr_sub_ui(t.get(), norm.get(), 4, MPFR_RNDN);
        out.z.push_back({x.to_double(), y.to_double(), t.to_double()});
        if (extended) {
            long e = 0;
            double m = mpfr_get_d_2exp(&e, x.get(), MPFR_RNDN);
            out.ext_x.push_back(FloatExp::from_parts(m, e));
            m = mpfr_get_d_2exp(&e, y.get(), MPFR_RNDN);
            out.ext_y.push_back(FloatExp::from_parts(m, e));
        }
    };
    keep();
    for (long n = 1; n <= steps; ++n) {
        if ((n & 1023) == 0 && stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
        // All three products are taken before x is overwritten, because the new y needs the old x.
        mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
        mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
        switch (fractaltype) {
            case formula_z4:
                // z^4 as (z^2)^2: t + iu = z^2.
                mpfr_sub(t.get(), xx.get(), yy.get(), MPFR_RNDN);
                mpfr_mul_2ui(u.get(), xy.get(), 1, MPFR_RNDN);
                // The products are reused for the second squaring. For z = 1 + i, t = 0 and u = 2,
                // so x = 0 - 4 = -4 and y = 0.
                mpfr_sqr(xx.get(), t.get(), MPFR_RNDN);
                mpfr_sqr(yy.get(), u.get(), MPFR_RNDN);
                mpfr_mul(xy.get(), t.get(), u.get(), MPFR_RNDN);
                mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
                mpfr_mul_2ui(y.get(), xy.get(), 1, MPFR_RNDN);
                break;
            case formula_fun:
                mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
                mpfr_mul_ui(y.get(), xy.get(), 3, MPFR_RNDN);
                break;
            default:
                mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
                mpfr_mul_2ui(y.get(), xy.get(), 1, MPFR_RNDN);
                break;
        }
        mpfr_add(x.get(), x.get(), cx.get(), MPFR_RNDN);
        mpfr_add(y.get(), y.get(), cy.get(), MPFR_RNDN);
        keep();
        // A norm of exactly 4 counts as escaped. The point is already stored, so the orbit ends
        // with the one outside: c = 2 stops at Z_1 = 2.
        if (mpfr_cmp_ui(norm.get(), 4) >= 0) {
            out.escaped = true;
            break;
        }
    }
    return true;
}

}  // namespace vx::deep
