#include "render/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vx::render {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool names_infinity_or_nan(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    std::string word;
    for (char c : text) word.push_back(lower(c));
    return word == "inf" || word == "infinity" || word == "nan";
}

// The parts of a number's text, digits without their underscores.
struct Parts {
    bool negative = false;
    std::string sign;  // as written
    std::string whole;
    bool point = false;
    std::string fraction;
    std::string exponent;  // with its letter and sign, as written
    std::string exponent_digits;
    bool exponent_negative = false;
};

// Digits from `at`, with single underscores between them; a misplaced underscore ends them.
void take_digits(std::string_view text, std::size_t& at, std::string& digits) {
    while (at < text.size()) {
        if (is_digit(text[at])) {
            digits.push_back(text[at++]);
        } else if (text[at] == '_' && !digits.empty() && is_digit(text[at - 1]) && at + 1 < text.size() &&
                   is_digit(text[at + 1])) {
            ++at;
        } else {
            break;
        }
    }
}

std::optional<Parts> split(std::string_view text) {
    Parts parts;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        parts.negative = text[at] == '-';
        parts.sign = text[at++];
    }
    take_digits(text, at, parts.whole);
    if (at < text.size() && text[at] == '.') {
        parts.point = true;
        ++at;
        take_digits(text, at, parts.fraction);
    }
    if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        const std::size_t from = at++;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) parts.exponent_negative = text[at++] == '-';
        take_digits(text, at, parts.exponent_digits);
        if (parts.exponent_digits.empty()) return std::nullopt;
        parts.exponent = std::string(text.substr(from, at - from));
    }
    if (at != text.size()) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<Number> parse_number(std::string_view text, std::string& why) {
    const auto parts = split(text);
    if (!parts) {
        why = names_infinity_or_nan(text) ? "is not a finite number" : "is not a number";
        return std::nullopt;
    }
    std::string plain = parts->negative ? "-" : "";
    plain += parts->whole.empty() ? "0" : parts->whole;
    if (!parts->fraction.empty()) plain += "." + parts->fraction;
    if (!parts->exponent_digits.empty()) plain += std::string(parts->exponent_negative ? "e-" : "e") + parts->exponent_digits;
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
    std::string text = number.text.empty() ? number_of(number.value).text : number.text;
    if (!split(text)) return number_of(number.value).text;
    // toml++ reads at most 128 digits of a number (and stumbles on underscores near that
    // limit): underscores go, and a longer text is written in its shortest exact form.
    std::erase(text, '_');
    if (text.size() > max_toml_number_length) return number_of(number.value).text;
    // Only the forms TOML refuses change: ".5", "5.", "007". The exponent stays as it
    // was written.
    std::size_t at = 0;
    std::string out;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) out.push_back(text[at++]);
    std::size_t whole_end = at;
    while (whole_end < text.size() && (is_digit(text[whole_end]) || text[whole_end] == '_')) ++whole_end;
    std::string whole = text.substr(at, whole_end - at);
    const auto digits = [](const std::string& part) { return std::count_if(part.begin(), part.end(), is_digit); };
    while (digits(whole) > 1 && (whole[0] == '0' || whole[0] == '_')) whole.erase(0, 1);
    while (!whole.empty() && whole[0] == '_') whole.erase(0, 1);
    out += whole.empty() ? "0" : whole;
    at = whole_end;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t fraction_end = at;
        while (fraction_end < text.size() && (is_digit(text[fraction_end]) || text[fraction_end] == '_')) ++fraction_end;
        if (fraction_end > at) out += "." + text.substr(at, fraction_end - at);
        at = fraction_end;
    }
    out += text.substr(at);
    // A whole number is a TOML integer, which holds only 64 bits.
    if (out.find_first_of(".eE") == std::string::npos && digits(out) > 15) return number_of(number.value).text;
    return out;
}

}  // namespace vx::render
