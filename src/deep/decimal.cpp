/*
 * Turns decimal text into Decimal values and back, in two stages. read_decimal_text splits the
 * text into sign, digit runs and exponent and notes where it stopped; Decimal::problem then checks
 * the limits and reduces those parts to significant digits and a power of ten. The coordinate and
 * zoom functions add their own ranges on top, and the parse functions join a reason to the quoted
 * text. An empty reason means success, and `out` is written only then.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "deep/deep.h"

namespace vx::deep {

namespace {

// Compared directly, so the answer doesn't depend on the locale and a negative char is simply no
// digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool names_infinity_or_nan(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    // "infinity", the longest word looked for, has 8 letters, so a number of thousands of digits
    // is never copied here.
    if (text.size() > 8) return false;
    std::string word;
    for (char c : text) word.push_back(lower(c));
    return word == "inf" || word == "infinity" || word == "nan";
}

// Digits from `at`; a misplaced underscore ends them.
void take_digits(std::string_view text, std::size_t& at, Underscores underscores, std::string& digits) {
    // `at > from` below means that a character of this run was already taken, which is why "_1"
    // stops at once.
    const std::size_t from = at;
    while (at < text.size()) {
        if (is_digit(text[at])) {
            digits.push_back(text[at++]);
        } else if (underscores == Underscores::between_digits && text[at] == '_' && at > from && at + 1 < text.size() &&
                   is_digit(text[at + 1])) {
            // The character after the underscore is known to be a digit, so "1__2" stops at the
            // first underscore.
            ++at;
        } else {
            break;
        }
    }
}

// The text as a message shows it: cut when long, control bytes escaped.
std::string quoted(std::string_view text) {
    std::string shown = "'";
    // Counts bytes of the input; an escaped byte takes four characters in the result.
    const std::size_t limit = 40;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Where char is signed, a byte from 0x80 up would be negative and print as more than two
        // hex digits.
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

DecimalText read_decimal_text(std::string_view text, Underscores underscores) {
    using End = DecimalText::End;
    DecimalText read;
    read.infinity_or_nan = names_infinity_or_nan(text);
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) read.negative = text[at++] == '-';
    take_digits(text, at, underscores, read.whole);
    if (at < text.size() && text[at] == '.') {
        ++at;
        take_digits(text, at, underscores, read.fraction);
    }
    // `end` still has its initial no_digits, the answer for "", "-", "." and "inf"; "5." and ".5"
    // go on.
    if (read.whole.empty() && read.fraction.empty()) return read;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) read.exponent_negative = text[at++] == '-';
        take_digits(text, at, underscores, read.exponent);
        // "1e" and "1e+" end here, with the mantissa digits kept so that their number can still be
        // checked.
        if (read.exponent.empty()) {
            read.end = End::no_exponent_digits;
            return read;
        }
    }
    if (at != text.size()) {
        read.end = End::more_after;
        return read;
    }
    read.end = End::number;
    // Filled for a complete number only; sign, point and exponent stay as typed.
    read.written.reserve(text.size());
    for (char c : text)
        if (c != '_') read.written.push_back(c);
    return read;
}

std::string Decimal::problem(std::string_view text, Decimal& out) {
    return problem(read_decimal_text(text, Underscores::refused), out);
}

std::string Decimal::problem(const DecimalText& read, Decimal& out) {
    using End = DecimalText::End;
    if (read.end == End::no_digits) return read.infinity_or_nan ? "is not a finite number" : "is no decimal number";
    // The reasons in the order a reader from the left meets them.
    const std::string all = read.whole + read.fraction;  // every mantissa digit
    // Leading and trailing zeros count too, as the trimming comes later.
    if (static_cast<long>(all.size()) > max_digits)
        return "has " + std::to_string(all.size()) + " digits, more than " + std::to_string(max_digits);
    if (read.end == End::no_exponent_digits) return "is no decimal number";
    long exponent = 0;
    for (char c : read.exponent) {
        exponent = exponent * 10 + (c - '0');
        // Tested after each digit, so `exponent` never passes 10000009 and cannot overflow,
        // however long the exponent's text is.
        if (exponent > max_exponent) return "has an exponent out of range";
    }
    if (read.end != End::number) return "is no decimal number";
    if (read.exponent_negative) exponent = -exponent;
    const long fraction_digits = static_cast<long>(read.fraction.size());

    Decimal d;
    d.text_ = read.written;
    // For a zero `first` runs to the end, and `digits_` becomes empty, the mark of zero in the
    // other methods.
    std::size_t first = 0;
    while (first < all.size() && all[first] == '0') ++first;
    std::size_t last = all.size();
    while (last > first && all[last - 1] == '0') --last;
    d.digits_ = all.substr(first, last - first);
    d.negative_ = read.negative;
    // "0.00120e3" gives `all` "000120", `first` 3 and digits "12", so the point is (6 - 3) - 5 + 3
    // = 1: 0.12 x 10^1 = 1.2. A zero keeps point 0, whatever its exponent.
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
    // Without a format or precision to_chars writes the shortest text that reads back as the same
    // double, well within 40 characters. It adds no terminator, hence the length taken from
    // `result.ptr`.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Decimal d;
    std::string error;
    parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), d, error);
    return d;
}

double Decimal::to_double() const {
    if (digits_.empty()) return negative_ ? -0.0 : 0.0;
    // Far outside the double range the text need not be read at all.
    if (point_ > 400)
        return negative_ ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Finite doubles end near 1.8e308 and 4.9e-324, so these cuts at 400 decide no borderline
    // value.
    if (point_ < -400) return negative_ ? -0.0 : 0.0;
    // Digits "12" with point 1 become "12e-1". The sign is left out and put back at the return.
    const std::string plain = digits_ + "e" + std::to_string(point_ - static_cast<long>(digits_.size()));
    double value = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // from_chars leaves `value` alone when out of range, so the sign of the point tells overflow
    // from underflow.
    if (result.ec == std::errc::result_out_of_range) value = point_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative_ ? -value : value;
}

std::string Decimal::plain_text() const {
    // A negative zero loses its sign here, while to_double keeps it.
    if (digits_.empty()) return "0";
    return (negative_ ? "-" : "") + digits_ + "e" + std::to_string(point_ - static_cast<long>(digits_.size()));
}

// With d1 nonzero, |value| lies from 10^(point_ - 1) up to but not including 10^point_, so
// comparing the points is exact.
bool Decimal::magnitude_below_power(long power) const { return digits_.empty() || point_ <= power; }

bool Decimal::magnitude_above_power(long power) const {
    if (digits_.empty()) return false;
    // 10^power itself has point power + 1 and digits "1". This relies on trailing zeros being
    // trimmed: for power 2000, "1.0e2000" is not above, "1.1e2000" is.
    return point_ > power + 1 || (point_ == power + 1 && digits_ != "1");
}

std::string coordinate_problem(std::string_view text, Decimal& out) {
    return coordinate_problem(read_decimal_text(text, Underscores::refused), out);
}

std::string zoom_problem(std::string_view text, Decimal& out) {
    return zoom_problem(read_decimal_text(text, Underscores::refused), out);
}

std::string coordinate_problem(const DecimalText& read, Decimal& out) {
    Decimal d;
    if (std::string why = Decimal::problem(read, d); !why.empty()) return why;
    // The limit itself is refused: 1e300 has point 301, while 9.99e299 has point 300 and passes.
    if (!d.magnitude_below_power(max_coordinate_power))
        return "is too large (the limit is 1e" + std::to_string(max_coordinate_power) + ")";
    out = std::move(d);
    return {};
}

std::string zoom_problem(const DecimalText& read, Decimal& out) {
    Decimal d;
    if (std::string why = Decimal::problem(read, d); !why.empty()) return why;
    // Comes before the range tests, which look at the magnitude alone and would let -5 through.
    if (d.is_zero() || d.negative()) return "must be above 0";
    if (d.magnitude_above_power(max_zoom_power)) return "is past the deepest zoom, 1e" + std::to_string(max_zoom_power);
    // Both ends of the range are accepted: 1e-300 has point -299, which is not below the power
    // -300.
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
    // Gives a line such as "--zoom: '0' must be above 0" when `what` is "--zoom".
    return fail(error, std::string(what) + ": " + quoted(text) + " " + why);
}

}  // namespace vx::deep
