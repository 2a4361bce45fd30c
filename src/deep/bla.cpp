#include "deep/bla.h"

#include <algorithm>
#include <cmath>

#include "deep/deep.h"

namespace vx::deep {

namespace {

// Largest and smallest stretch of a 2x2 matrix (its singular values).
void singular_values(double a11, double a12, double a21, double a22, double& largest, double& smallest) {
    const double s = a11 * a11 + a12 * a12 + a21 * a21 + a22 * a22;
    const double det = a11 * a22 - a12 * a21;
    const double root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
    largest = std::sqrt((s + root) / 2);
    smallest = std::sqrt(std::max(0.0, (s - root) / 2));
}

bool finite(const BlaStep& s) {
    return std::isfinite(s.a11) && std::isfinite(s.a12) && std::isfinite(s.a21) && std::isfinite(s.a22) &&
           std::isfinite(s.b11) && std::isfinite(s.b12) && std::isfinite(s.b21) && std::isfinite(s.b22);
}

}  // namespace

BlaStep single_step(int fractaltype, double x, double y, double epsilon) {
    BlaStep s;
    s.b11 = 1;
    s.b22 = 1;
    const double size = std::sqrt(x * x + y * y);
    switch (fractaltype) {
        case formula_z4: {
            // 4 Z^3; the dropped terms 6Z^2d^2 + 4Zd^3 + d^4 stay below 11|Z|^2|d|^2 for |d| <= |Z|.
            const double x2 = x * x - y * y, y2 = 2 * x * y;
            const double x3 = x2 * x - y2 * y, y3 = x2 * y + y2 * x;
            s.a11 = 4 * x3;
            s.a12 = -4 * y3;
            s.a21 = 4 * y3;
            s.a22 = 4 * x3;
            s.radius = epsilon * 4 * size / 11;
            break;
        }
        case formula_fun: {
            // (2X, -2Y; 3Y, 3X); the dropped term (x^2 - y^2, 3xy) stays below 1.5|d|^2.
            s.a11 = 2 * x;
            s.a12 = -2 * y;
            s.a21 = 3 * y;
            s.a22 = 3 * x;
            double largest = 0, smallest = 0;
            singular_values(s.a11, s.a12, s.a21, s.a22, largest, smallest);
            s.radius = epsilon * smallest / 1.5;
            break;
        }
        default:
            // 2Z; the dropped term is d^2.
            s.a11 = 2 * x;
            s.a12 = -2 * y;
            s.a21 = 2 * y;
            s.a22 = 2 * x;
            s.radius = epsilon * 2 * size;
            break;
    }
    // Near the circle a skipped step might have escaped: never skip from there.
    if (size * size >= 4 * (1 - 64 * epsilon) || size * size >= 3.99) s.radius = 0;
    return s;
}

BlaStep merged(const BlaStep& x, const BlaStep& y, double max_offset) {
    BlaStep z;
    z.a11 = y.a11 * x.a11 + y.a12 * x.a21;
    z.a12 = y.a11 * x.a12 + y.a12 * x.a22;
    z.a21 = y.a21 * x.a11 + y.a22 * x.a21;
    z.a22 = y.a21 * x.a12 + y.a22 * x.a22;
    z.b11 = y.a11 * x.b11 + y.a12 * x.b21 + y.b11;
    z.b12 = y.a11 * x.b12 + y.a12 * x.b22 + y.b12;
    z.b21 = y.a21 * x.b11 + y.a22 * x.b21 + y.b21;
    z.b22 = y.a21 * x.b12 + y.a22 * x.b22 + y.b22;
    z.length = x.length + y.length;
    double a_largest = 0, a_smallest = 0, b_largest = 0, b_smallest = 0;
    singular_values(x.a11, x.a12, x.a21, x.a22, a_largest, a_smallest);
    singular_values(x.b11, x.b12, x.b21, x.b22, b_largest, b_smallest);
    // After the first part |d| <= |A_x||d| + |B_x||c| must still be inside the second's radius.
    double r = a_largest > 0 ? (y.radius - b_largest * max_offset) / a_largest : 0.0;
    if (!(r > 0)) r = 0;
    z.radius = std::min(x.radius, r);
    if (!finite(z) || !std::isfinite(z.radius)) z.radius = 0;
    return z;
}

Bla::Bla(int fractaltype, const ReferenceOrbit& orbit, double max_offset, double epsilon,
         const std::atomic<bool>* stop) {
    // The table of a reference of a million steps takes a tenth of a second or more.
    constexpr std::size_t maps_per_look = 4096;
    const auto stopped = [&](std::size_t made) {
        if (made % maps_per_look != 0 || stop == nullptr || !stop->load(std::memory_order_relaxed)) return false;
        levels_.clear();
        complete_ = false;
        return true;
    };
    const long last = orbit.last();
    std::vector<BlaStep> row;
    // Steps from reference point m = 1 .. last - 1 (the step from Z_0 = 0 is done by hand).
    for (long m = 1; m < last; ++m) {
        if (stopped(row.size())) return;
        row.push_back(single_step(fractaltype, orbit.z[static_cast<std::size_t>(m)].x,
                                  orbit.z[static_cast<std::size_t>(m)].y, epsilon));
    }
    while (!row.empty()) {
        std::vector<BlaStep> next;
        for (std::size_t j = 0; j + 1 < row.size(); j += 2) {
            if (stopped(next.size())) return;
            next.push_back(merged(row[j], row[j + 1], max_offset));
        }
        levels_.push_back(std::move(row));
        row = std::move(next);
    }
}

}  // namespace vx::deep
