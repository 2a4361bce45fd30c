// High-precision reals for the deep path: a small owner of an MPFR number.
#pragma once

#include <mpfr.h>

#include <string>
#include <utility>

#include "deep/deep.h"

namespace vx::deep {

// Holds one initialised mpfr_t from construction to destruction. Since the copy operations are
// declared there are no moves: std::move on a Real copies the digits too.
class Real {
public:
    // mpfr_init2 leaves the number NaN, so it is set to zero here; compute_reference relies on
    // that for Z_0.
    explicit Real(long bits) {
        mpfr_init2(value_, bits);
        mpfr_set_zero(value_, 1);
    }
    Real(long bits, const Decimal& d) : Real(bits) { set(d); }
    Real(long bits, double d) : Real(bits) { mpfr_set_d(value_, d, MPFR_RNDN); }
    Real(const Real& other) : Real(mpfr_get_prec(other.value_)) { mpfr_set(value_, other.value_, MPFR_RNDN); }
    Real& operator=(const Real& other) {
        // mpfr_set_prec throws the old value away, so assigning an object to itself would lose its
        // number without this test. The target takes over the source's precision.
        if (this != &other) {
            mpfr_set_prec(value_, mpfr_get_prec(other.value_));
            mpfr_set(value_, other.value_, MPFR_RNDN);
        }
        return *this;
    }
    ~Real() { mpfr_clear(value_); }

    void set(const Decimal& d) { mpfr_set_str(value_, d.plain_text().c_str(), 10, MPFR_RNDN); }
    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }
    double to_double() const { return mpfr_get_d(value_, MPFR_RNDN); }
    // Decimal text with `digits` significant digits.
    std::string text(int digits) const;
    Decimal decimal(int digits) const;

private:
    mpfr_t value_;
};

inline std::string Real::text(int digits) const {
    // Zero has no leading digit to scale by: the steps below would write it as "0e-1".
    if (mpfr_zero_p(value_)) return "0";
    mpfr_exp_t exponent = 0;
    char* raw = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits), value_, MPFR_RNDN);
    std::string s = raw;
    mpfr_free_str(raw);
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    // mpfr gives 0.DIGITS x 10^exponent; write D.IGITS e(exponent - 1).
    std::string out = sign + s.substr(0, 1);
    if (s.size() > 1) out += "." + s.substr(1);
    if (exponent - 1 != 0) out += "e" + std::to_string(static_cast<long>(exponent) - 1);
    return out;
}

inline Decimal Real::decimal(int digits) const {
    Decimal d;
    std::string error;
    Decimal::parse(text(digits), d, error);
    return d;
}

}  // namespace vx::deep
