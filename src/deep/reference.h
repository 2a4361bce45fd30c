// The reference orbit: the orbit of the view's centre in high precision, rounded to
// doubles (and to doubles with an exponent of their own for the deepest views).
#pragma once

#include <atomic>
#include <vector>

#include "deep/deep.h"
#include "deep/floatexp.h"

namespace vx::deep {

struct RefPoint {
    double x = 0.0;
    double y = 0.0;
    double outside = -4.0;  // X^2 + Y^2 - 4, rounded only once: the escape test near the circle
};

struct ReferenceOrbit {
    std::vector<RefPoint> z;             // Z_0 = 0, Z_1 = c, ...
    std::vector<FloatExp> ext_x, ext_y;  // the same with exponents, when asked for
    bool escaped = false;                // the last point is outside the circle
    long last() const { return static_cast<long>(z.size()) - 1; }
};

// The orbit of (p + dp, q + dq) under formula `fractaltype` at `bits` of precision, up
// to `steps` steps or until it escapes. False when `stop` was raised first.
bool compute_reference(int fractaltype, const Decimal& p, const Decimal& q, const FloatExp& dp, const FloatExp& dq,
                       long bits, long steps, bool extended, const std::atomic<bool>* stop, ReferenceOrbit& out);

}  // namespace vx::deep
