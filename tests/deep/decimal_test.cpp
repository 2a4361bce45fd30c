/*
 * Checks decimal numbers and the limits on zooms and coordinates, mostly from tables: texts that
 * must be read, texts that must be refused with a given reason, and doubles that must survive the
 * way to text and back. Parsing reports through its bool result and fills a Decimal or an error
 * string handed in by reference, so the tests look at the error only after a refusal or as a
 * failure message. Table rows run under SCOPED_TRACE, which names the failing text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "deep/deep.h"

namespace vx::deep {
namespace {

struct GoodCase {
    const char* text;
    double value;   // the nearest double
    long exponent;  // 0.d1d2... x 10^exponent
};

TEST(Decimal, ReadsEveryFormOfDecimalNumberAndKeepsItsText) {
    // The exponent counts from the first nonzero digit: 123e-5 is 0.123 x 10^-2, so -2. Zeros are
    // expected to have 0. 1e1000 and 3.5E-400 lie outside the doubles and become infinity and 0,
    // yet their exponents stay exact.
    const GoodCase cases[] = {
        {"0", 0.0, 0},           {"-0.000", -0.0, 0},
        {"1", 1.0, 1},           {"-1.7490", -1.749, 1},
        {"+2.5", 2.5, 1},        {".5", 0.5, 0},
        {"5.", 5.0, 1},          {"1e1000", INFINITY, 1001},
        {"3.5E-400", 0.0, -399}, {"0.00012300", 0.000123, -3},
        {"123e-5", 0.00123, -2}, {"-0.7436438870371587047521915061147745", -0.7436438870371587, 0},
        {"1e+100", 1e100, 101},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.text);
        Decimal d;
        std::string error;
        ASSERT_TRUE(Decimal::parse(c.text, d, error)) << error;
        EXPECT_EQ(d.text(), c.text);
        EXPECT_EQ(d.to_double(), c.value);
        // EXPECT_EQ holds -0.0 and 0.0 equal, so only the sign bit tells "-0.000" from "0".
        EXPECT_EQ(std::signbit(d.to_double()), std::signbit(c.value));
        EXPECT_EQ(d.decimal_exponent(), c.exponent);
    }
}

TEST(Decimal, ReadsThousandsOfDigitsAndRoundsThemCorrectly) {
    // 0.1 followed by 4000 more digits of zeros and a final 1: the nearest double is 0.1.
    std::string text = "0.1" + std::string(3997, '0') + "1";
    Decimal d;
    std::string error;
    ASSERT_TRUE(Decimal::parse(text, d, error)) << error;
    EXPECT_EQ(d.to_double(), 0.1);
    EXPECT_EQ(d.text(), text);
    // Just above the halfway point between two doubles, far down the digits.
    const std::string above = "1.00000000000000011102230246251565404236316680908203125" + std::string(3000, '0') + "1";
    ASSERT_TRUE(Decimal::parse(above, d, error));
    // The digits before the zeros are exactly 1 + 2^-53, a tie that would round to the even
    // neighbour, 1.0. Only the last 1, after 3000 zeros, lifts it to the next double, so a reader
    // that drops the tail fails here.
    EXPECT_EQ(d.to_double(), std::nextafter(1.0, 2.0));
    // At the edge of the exponents the plain form still reads back.
    for (const std::string& edge :
         {"1" + std::string(4999, '1') + "e989000", "0." + std::string(4999, '3') + "e-990000"}) {
        ASSERT_TRUE(Decimal::parse(edge, d, error)) << error;
        Decimal again;
        ASSERT_TRUE(Decimal::parse(d.plain_text(), again, error)) << error;
        // The plain form may differ from the text as typed (10e1000000 becomes 1e1000001), so the
        // two plain forms are compared with each other and not with the input.
        EXPECT_EQ(again.plain_text(), d.plain_text());
    }
}

struct BadCase {
    const char* text;
    const char* message;  // part of the reason
};

TEST(Decimal, RefusesWhatIsNoDecimalNumberWithTheReason) {
    // The last row has a raw byte 1 after the digit; the message must show it as the four
    // characters \x01.
    const BadCase cases[] = {
        {"", "is no decimal number"},
        {"abc", "is no decimal number"},
        {"1.2.3", "is no decimal number"},
        {"--1", "is no decimal number"},
        {"1e", "is no decimal number"},
        {"1e+", "is no decimal number"},
        {" 1", "is no decimal number"},
        {"1 ", "is no decimal number"},
        {"0x1p3", "is no decimal number"},
        {"1,5", "is no decimal number"},
        {".", "is no decimal number"},
        {"inf", "is not a finite number"},
        {"-Infinity", "is not a finite number"},
        {"nan", "is not a finite number"},
        {"NaN", "is not a finite number"},
        {"1e1000001", "exponent out of range"},
        {"10e1000000", "exponent out of range"},  // its plain form would be 1e1000001
        {"0.01e-994999", "exponent out of range"},
        {"1\x01", "\\x01"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Decimal d;
        std::string error;
        EXPECT_FALSE(Decimal::parse(c.text, d, error));
        // The reason may stand anywhere in the message, so the words around it can change without
        // breaking the table.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Decimal, RefusesMoreDigitsThanTheLimit) {
    Decimal d;
    std::string error;
    // The 1 before the point counts as a digit too: max_digits - 1 threes make exactly max_digits,
    // and one more three is refused.
    EXPECT_TRUE(Decimal::parse("1." + std::string(max_digits - 1, '3'), d, error)) << error;
    EXPECT_FALSE(Decimal::parse("1." + std::string(max_digits, '3'), d, error));
    EXPECT_NE(error.find("digits, more than 5000"), std::string::npos) << error;
    // A long text is cut in the message.
    EXPECT_LT(error.size(), 120U);
}

TEST(Decimal, WritesDoublesSoThatTheyReadBackBitForBit) {
    // 5e-324 and 1.7976931348623157e308 are the smallest subnormal and the largest finite double.
    // A text with too few digits would read back as a neighbouring double.
    for (double v : {0.0, 1.0, -1.749, 0.1, 1e100, 5e-324, 1.7976931348623157e308, -0.7436438870371587,
                     70368744177664.0, 2.0 * std::pow(2.0, 0.2)}) {
        const Decimal d = Decimal::from_double(v);
        EXPECT_EQ(d.to_double(), v) << d.text();
    }
}

// One text read both as a zoom and as a coordinate, since the two have different ranges.
struct LimitCase {
    const char* text;
    bool zoom_ok;
    bool coordinate_ok;
};

TEST(Decimal, ZoomAndCoordinatesStayWithinTheirLimits) {
    // The rows pin both ends: a zoom from 1e-300 to 1e2000 inclusive, a coordinate of either sign
    // with magnitude below 1e300, zero and tiny values included. 1.0000000000000000000000001e2000
    // must fail as a zoom, so the comparison has to use all digits; as doubles both it and the
    // limit would be infinite.
    const LimitCase cases[] = {
        {"1", true, true},
        {"0", false, true},
        {"-1", false, true},
        {"-0", false, true},
        {"1e2000", true, false},
        {"10e1999", true, false},
        {"1.0000000000000000000000001e2000", false, false},
        {"1e2001", false, false},
        {"1e-300", true, true},
        {"0.99e-300", false, true},
        {"9.99e299", true, true},
        {"1e300", true, false},
        {"-1e300", false, false},
        {"-9.99e299", false, true},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.text);
        Decimal d;
        std::string error;
        EXPECT_EQ(parse_zoom(c.text, "--zoom", d, error), c.zoom_ok) << error;
        if (!c.zoom_ok) {
            // A search from the back that may only start at 0 is a prefix test: the message must
            // begin with the name handed in.
            EXPECT_EQ(error.rfind("--zoom: ", 0), 0U) << error;
        }
        EXPECT_EQ(parse_coordinate(c.text, "--p", d, error), c.coordinate_ok) << error;
    }
    Decimal d;
    std::string error;
    EXPECT_FALSE(parse_zoom("0", "zoom", d, error));
    EXPECT_NE(error.find("must be above 0"), std::string::npos) << error;
    EXPECT_FALSE(parse_zoom("1e2001", "zoom", d, error));
    EXPECT_NE(error.find("past the deepest zoom, 1e2000"), std::string::npos) << error;
    EXPECT_FALSE(parse_coordinate("nan", "p in view.toml", d, error));
    // The whole message is compared here, which fixes its form: name, colon, quoted text, reason.
    EXPECT_EQ(error, "p in view.toml: 'nan' is not a finite number");
}

}  // namespace
}  // namespace vx::deep
