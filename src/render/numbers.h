// Numbers as users write them, on the command line and in location and animation files:
// one reader for all of them, which keeps the text beside the value, so that a file can
// be written back exactly as it was read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx::deep {
struct DecimalText;
}

namespace vx::render {

struct Number {
    double value = 0.0;
    std::string text;  // as written; the shortest text that reads back bit for bit when we made it
};

// A decimal number as deep::read_decimal_text reads it (an optional sign, digits with an
// optional point, an optional exponent: 1e9), with underscores between digits as TOML
// allows, and within the doubles. On failure `why` says what is wrong ("is not a
// number", "is not a finite number", "is out of range").
std::optional<Number> parse_number(std::string_view text, std::string& why);
// The same for `text` as read_decimal_text has already read it, underscores and all.
std::optional<Number> parse_number(const deep::DecimalText& read, std::string_view text, std::string& why);

// A number the program computed, with its shortest exact text.
Number number_of(double value);

// The number's text as TOML takes it (a digit before and after any point, no leading
// zeros, no underscores, at most `max_toml_number_length` characters), the value unchanged.
inline constexpr std::size_t max_toml_number_length = 120;
std::string toml_number_text(const Number& number);

}  // namespace vx::render
