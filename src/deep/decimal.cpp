#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "deep/deep.h"

namespace vx::deep {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text as a message shows it: cut when long, control bytes escaped.
std::string quoted(std::string_view text) {
    std::string shown = "'";
    const std::size_t limit = 40;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > limit) shown += "...";
    return shown + "'";
}

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

std::string Decimal::problem(std::string_view text, Decimal& out) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string all;  // every mantissa digit, integer part then fraction
    long fraction_digits = 0;
    while (i < n && is_digit(text[i])) all += text[i++];
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) {
            all += text[i++];
            ++fraction_digits;
        }
    }
    const std::string_view rest = text.substr(i);
    if (all.empty()) {
        // Name the common non-numbers plainly.
        std::string lower;
        for (char c : rest) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower.rfind("inf", 0) == 0 || lower.rfind("nan", 0) == 0)
            return "is not a finite number";
        return "is no decimal number";
    }
    if (static_cast<long>(all.size()) > max_digits)
        return "has " + std::to_string(all.size()) + " digits, more than " + std::to_string(max_digits);
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
        if (i >= n || !is_digit(text[i])) return "is no decimal number";
        while (i < n && is_digit(text[i])) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > max_exponent) return "has an exponent out of range";
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i != n) return "is no decimal number";

    Decimal d;
    d.text_ = std::string(text);
    std::size_t first = 0;
    while (first < all.size() && all[first] == '0') ++first;
    std::size_t last = all.size();
    while (last > first && all[last - 1] == '0') --last;
    d.digits_ = all.substr(first, last - first);
    d.negative_ = negative;
    if (!d.digits_.empty()) d.point_ = static_cast<long>(all.size() - first) - fraction_digits + exponent;
    // The plain form (digits, then the exponent of the last digit) must read back too.
    if (d.point_ > max_exponent - max_digits - 2 || d.point_ < -(max_exponent - max_digits - 2))
        return "has an exponent out of range";
    out = std::move(d);
    return {};
}

bool Decimal::parse(std::string_view text, Decimal& out, std::string& error) {
    const std::string why = problem(text, out);
    if (why.empty()) return true;
    return fail(error, quoted(text) + " " + why);
}

Decimal Decimal::from_double(double value) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Decimal d;
    std::string error;
    parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), d, error);
    return d;
}

double Decimal::to_double() const {
    if (digits_.empty()) return negative_ ? -0.0 : 0.0;
    // Far outside the double range the text need not be read at all.
    if (point_ > 400) return negative_ ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (point_ < -400) return negative_ ? -0.0 : 0.0;
    const std::string plain = digits_ + "e" + std::to_string(point_ - static_cast<long>(digits_.size()));
    double value = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = point_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative_ ? -value : value;
}

std::string Decimal::plain_text() const {
    if (digits_.empty()) return "0";
    return (negative_ ? "-" : "") + digits_ + "e" + std::to_string(point_ - static_cast<long>(digits_.size()));
}

bool Decimal::magnitude_below_power(long power) const { return digits_.empty() || point_ <= power; }

bool Decimal::magnitude_above_power(long power) const {
    if (digits_.empty()) return false;
    return point_ > power + 1 || (point_ == power + 1 && digits_ != "1");
}

std::string coordinate_problem(std::string_view text, Decimal& out) {
    Decimal d;
    if (std::string why = Decimal::problem(text, d); !why.empty()) return why;
    if (!d.magnitude_below_power(max_coordinate_power))
        return "is too large (the limit is 1e" + std::to_string(max_coordinate_power) + ")";
    out = std::move(d);
    return {};
}

std::string zoom_problem(std::string_view text, Decimal& out) {
    Decimal d;
    if (std::string why = Decimal::problem(text, d); !why.empty()) return why;
    if (d.is_zero() || d.negative()) return "must be above 0";
    if (d.magnitude_above_power(max_zoom_power))
        return "is past the deepest zoom, 1e" + std::to_string(max_zoom_power);
    if (d.magnitude_below_power(min_zoom_power))
        return "is below the smallest zoom, 1e" + std::to_string(min_zoom_power);
    out = std::move(d);
    return {};
}

bool parse_coordinate(std::string_view text, std::string_view what, Decimal& out, std::string& error) {
    const std::string why = coordinate_problem(text, out);
    if (why.empty()) return true;
    return fail(error, std::string(what) + ": " + quoted(text) + " " + why);
}

bool parse_zoom(std::string_view text, std::string_view what, Decimal& out, std::string& error) {
    const std::string why = zoom_problem(text, out);
    if (why.empty()) return true;
    return fail(error, std::string(what) + ": " + quoted(text) + " " + why);
}

}  // namespace vx::deep
