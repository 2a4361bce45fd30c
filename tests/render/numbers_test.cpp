// The one reader of numbers: what it takes, what it refuses and why, and texts that
// read back to the same bits.
#include "render/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "deep/deep.h"

namespace vx::render {
namespace {

// A digit on one side of the point is enough, leading zeros are allowed and single underscores may
// stand between digits.
TEST(Numbers, TakesDecimalNumbersAsWritten) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"1.5", 1.5},
        {"+2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-0.743643887", -0.743643887},
        {"1e9", 1e9},
        {"1E-3", 1e-3},
        {"2.5e+2", 250.0},
        {"1_000.000_1", 1000.0001},
        {"007", 7.0},
        {"4.9e-324", 4.9e-324},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto number = parse_number(c.text, why);
        ASSERT_TRUE(number.has_value()) << c.text << ": " << why;
        // Compared as bits so that -0 has to keep its sign. The smallest subnormal, 4.9e-324, must
        // come through as well and not be refused or turned into zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(number->value), std::bit_cast<std::uint64_t>(c.value)) << c.text;
        // The text is kept exactly as typed, underscores and leading zeros included.
        EXPECT_EQ(number->text, c.text);
    }
}

// The reader has to take the whole text, so blanks at either end are refused, and so are
// hexadecimal forms that strtod would accept. A word for infinity or NaN gets its own message, and
// so does a well-formed number too large for a double, such as 1e999.
TEST(Numbers, RefusesAnythingElseAndSaysWhy) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "is not a number"},           {"abc", "is not a number"},
        {"1.5x", "is not a number"},       {" 1", "is not a number"},
        {"1 ", "is not a number"},         {"0x10", "is not a number"},
        {"1e", "is not a number"},         {"e5", "is not a number"},
        {"--1", "is not a number"},        {"1__0", "is not a number"},
        {"_1", "is not a number"},         {"1_", "is not a number"},
        {".", "is not a number"},          {"1,5", "is not a number"},
        {"inf", "is not a finite number"}, {"-Infinity", "is not a finite number"},
        {"nan", "is not a finite number"}, {"+NaN", "is not a finite number"},
        {"1e999", "is out of range"},      {"-1e400", "is out of range"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parse_number(c.text, why).has_value()) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

// The command line's numbers and the deep path's decimals are one reading of the text:
// the same forms are numbers, the same words name infinity, and a text both take has
// one value. Underscores are the TOML reader's alone.
TEST(Numbers, TheDoubleAndTheDeepReaderTakeTheSameTexts) {
    // The two readers word their refusals differently, so both are reduced to these three classes
    // before they are compared. The infinity class covers the NaN words too.
    enum Form { number, infinity, no_number };
    // Out of range still counts as a number: 1e999 has the right form, and only its size is beyond
    // a double.
    const auto double_form = [](const std::string& why) {
        return why.empty() || why == "is out of range" ? number
               : why == "is not a finite number"       ? infinity
                                                       : no_number;
    };
    // Any message other than these two counts as a number, so only the form of the text is judged
    // here.
    const auto deep_form = [](const std::string& why) {
        return why == "is no decimal number" ? no_number : why == "is not a finite number" ? infinity : number;
    };
    const struct {
        const char* text;
        Form form;
    } cases[] = {
        {"0", number},
        {"-0.000", number},
        {".5", number},
        {"5.", number},
        {"+2.5E-3", number},
        {"007", number},
        {"1e999", number},
        {"1e-400", number},
        {"4.9e-324", number},
        {"-0.7436438870371587047521915061147745", number},
        {"1e+100", number},
        {"", no_number},
        {".", no_number},
        {"-", no_number},
        {"1e", no_number},
        {"1e+", no_number},
        {"e5", no_number},
        {"--1", no_number},
        {"1.2.3", no_number},
        {" 1", no_number},
        {"1 ", no_number},
        {"0x10", no_number},
        {"1,5", no_number},
        {"inf", infinity},
        {"-Infinity", infinity},
        {"NaN", infinity},
        {"+nan", infinity},
        {"info", no_number},
        {".inf", no_number},
        {"-nanx", no_number},
        {"Infinity5", no_number},
        {"1inf", no_number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto read = parse_number(c.text, why);
        deep::Decimal d;
        const std::string deep_why = deep::Decimal::problem(c.text, d);
        EXPECT_EQ(double_form(read ? "" : why), c.form) << why;
        EXPECT_EQ(deep_form(deep_why), c.form) << deep_why;
        // Values can be compared only where both readers took the text. 1e999 is skipped, because
        // a double cannot hold it.
        if (read && deep_why.empty()) {
            // A decimal with more digits than a double holds must round to the same double on both
            // ways, which the 34-digit case puts to the test.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read->value), std::bit_cast<std::uint64_t>(d.to_double()));
        }
    }
    std::string why;
    deep::Decimal d;
    EXPECT_TRUE(parse_number("1_000.5", why).has_value());
    EXPECT_EQ(deep::Decimal::problem("1_000.5", d), "is no decimal number");
}

TEST(Numbers, TheProgramsOwnTextsReadBackBitForBit) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        // Random bits reach every exponent, both signs and the subnormals, whereas numbers drawn
        // evenly from a range would nearly all be of similar size.
        const double value = std::bit_cast<double>(random());
        // Patterns with all exponent bits set are infinities or NaN, about 1 in 2048, and have no
        // decimal text to test.
        if (!std::isfinite(value)) continue;
        const Number number = number_of(value);
        std::string why;
        const auto back = parse_number(toml_number_text(number), why);
        ASSERT_TRUE(back.has_value()) << number.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->value), std::bit_cast<std::uint64_t>(value)) << number.text;
    }
}

// TOML wants digits on both sides of a point and no leading zeros, so .5 becomes 0.5, 5.e3 becomes
// 5e3 and 007.25 becomes 7.25. For 99999999999999999999. dropping the point would leave an integer
// too large for 64 bits, so the text is made from the value instead: 1e+20.
TEST(Numbers, TomlTextsChangeOnlyWhatTomlRefuses) {
    struct Case {
        const char* written;
        const char* toml;
    } cases[] = {
        {"-0.743643887037151", "-0.743643887037151"},
        {"1e9", "1e9"},
        {"1_000", "1000"},
        {"+2.5E-3", "+2.5E-3"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"5.", "5"},
        {"5.e3", "5e3"},
        {"007.25", "7.25"},
        {"000", "0"},
        {"0_1", "1"},
        {"-0", "-0"},
        {"99999999999999999999.", "1e+20"},
        {"123456789012345", "123456789012345"},
        {"0.0002_5_0_0_0_9", "0.000250009"},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto number = parse_number(c.written, why);
        ASSERT_TRUE(number.has_value()) << c.written;
        EXPECT_EQ(toml_number_text(*number), c.toml) << c.written;
        const auto again = parse_number(toml_number_text(*number), why);
        ASSERT_TRUE(again.has_value());
        // Changing the text must not change the number, so the rewritten form is read again and
        // compared bit for bit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(again->value), std::bit_cast<std::uint64_t>(number->value)) << c.written;
    }
    EXPECT_EQ(toml_number_text(Number{0.1, ""}), "0.1");
    // Past what toml++ reads, the shortest exact text.
    const std::string long_text = "0.1" + std::string(200, '0') + "1";
    std::string why;
    // The text has 204 characters, and its final 1 lies far below a double's precision. The value
    // is therefore exactly that of 0.1, and the short text loses nothing of it.
    EXPECT_EQ(toml_number_text(*parse_number(long_text, why)), "0.1");
}

}  // namespace
}  // namespace vx::render
