#include "render/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "deep/deep.h"

namespace vx::render {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

deep::DecimalText read_toml_decimal(std::string_view text) {
    return deep::read_decimal_text(text, deep::Underscores::between_digits);
}

}  // namespace

std::optional<Number> parse_number(std::string_view text, std::string& why) {
    return parse_number(read_toml_decimal(text), text, why);
}

std::optional<Number> parse_number(const deep::DecimalText& read, std::string_view text, std::string& why) {
    if (!read.is_number()) {
        why = read.infinity_or_nan ? "is not a finite number" : "is not a number";
        return std::nullopt;
    }
    std::string plain = read.negative ? "-" : "";
    plain += read.whole.empty() ? "0" : read.whole;
    if (!read.fraction.empty()) plain += "." + read.fraction;
    if (!read.exponent.empty()) plain += std::string(read.exponent_negative ? "e-" : "e") + read.exponent;
    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range || (error == std::errc{} && !std::isfinite(value))) {
        why = "is out of range";
        return std::nullopt;
    }
    if (error != std::errc{} || end != plain.data() + plain.size()) {
        why = "is not a number";
        return std::nullopt;
    }
    return Number{value, std::string(text)};
}

Number number_of(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // A whole number reads as a TOML integer, which holds only 64 bits: large ones go
    // in scientific form, the others get a point.
    if (text.find_first_of(".e") == std::string::npos) {
        if (text.size() > 15) {
            result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
            text.assign(buffer, result.ptr);
        } else {
            text += ".0";
        }
    }
    return Number{value, text};
}

std::string toml_number_text(const Number& number) {
    const std::string text = number.text.empty() ? number_of(number.value).text : number.text;
    // toml++ reads at most 128 digits of a number (and stumbles on underscores near that
    // limit): underscores go, and a longer text is written in its shortest exact form.
    const deep::DecimalText read = read_toml_decimal(text);
    if (!read.is_number() || read.written.size() > max_toml_number_length) return number_of(number.value).text;
    // Only the forms TOML refuses change: ".5", "5.", "007". The exponent stays as it
    // was written.
    std::string out = read.written[0] == '+' || read.written[0] == '-' ? read.written.substr(0, 1) : "";
    std::string whole = read.whole.empty() ? "0" : read.whole;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    out += whole;
    if (!read.fraction.empty()) out += "." + read.fraction;
    if (const std::size_t e = read.written.find_first_of("eE"); e != std::string::npos) out += read.written.substr(e);
    // A whole number is a TOML integer, which holds only 64 bits.
    if (out.find_first_of(".eE") == std::string::npos && std::count_if(out.begin(), out.end(), is_digit) > 15)
        return number_of(number.value).text;
    return out;
}

}  // namespace vx::render
