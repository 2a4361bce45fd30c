// A double with an exponent of its own: value = m * 2^e. The differences of pixels
// from the reference at zooms past about 1e300 are smaller than any double; this
// keeps their 53 bits of mantissa at any depth, at the cost of speed.
#pragma once

#include <cmath>
#include <cstdint>

namespace vx::deep {

struct FloatExp {
    double m = 0.0;  // 0, or 0.5 <= |m| < 1
    std::int64_t e = 0;

    FloatExp() = default;
    FloatExp(double value) { *this = normalised(value, 0); }  // NOLINT: doubles convert freely

    static FloatExp normalised(double m, std::int64_t e) {
        FloatExp r;
        int k = 0;
        r.m = std::frexp(m, &k);
        r.e = r.m == 0.0 ? 0 : e + k;
        return r;
    }
    // From a mantissa and exponent as MPFR gives them.
    static FloatExp from_parts(double m, long e) { return normalised(m, e); }

    double to_double() const {
        if (m == 0.0) return 0.0;
        if (e < -1100) return 0.0;
        if (e > 1100) return m > 0 ? HUGE_VAL : -HUGE_VAL;
        return std::ldexp(m, static_cast<int>(e));
    }
    bool is_zero() const { return m == 0.0; }
    // log2 of the magnitude, about (for thresholds).
    std::int64_t exponent() const { return e; }
};

inline FloatExp operator*(const FloatExp& a, const FloatExp& b) { return FloatExp::normalised(a.m * b.m, a.e + b.e); }
inline FloatExp operator*(const FloatExp& a, double b) { return a * FloatExp(b); }
inline FloatExp operator-(const FloatExp& a) {
    FloatExp r = a;
    r.m = -r.m;
    return r;
}

inline FloatExp operator+(const FloatExp& a, const FloatExp& b) {
    if (a.m == 0.0) return b;
    if (b.m == 0.0) return a;
    const std::int64_t d = a.e - b.e;
    if (d > 64) return a;
    if (d < -64) return b;
    if (d >= 0) return FloatExp::normalised(a.m + std::ldexp(b.m, static_cast<int>(-d)), a.e);
    return FloatExp::normalised(std::ldexp(a.m, static_cast<int>(d)) + b.m, b.e);
}
inline FloatExp operator-(const FloatExp& a, const FloatExp& b) { return a + (-b); }

// a < b for non-negative values (squared magnitudes).
inline bool less_magnitude(const FloatExp& a, const FloatExp& b) {
    if (a.m == 0.0) return b.m != 0.0;
    if (b.m == 0.0) return false;
    if (a.e != b.e) return a.e < b.e;
    return a.m < b.m;
}

}  // namespace vx::deep
