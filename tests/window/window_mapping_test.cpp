/*
 * Checks the arithmetic between a picture in a display mode and the window that shows it: fitting
 * and scaling, window placement, mouse position, keys and text, and palette pixels turned into
 * ARGB. Much of it is tables of worked cases run through plain functions. Three fixtures carry
 * more: Resample surrounds its output with guard pixels, while FrameToArgb and ShownFrameTest
 * build a Frame that points into the fixture's own arrays, so a test changes what is shown by
 * altering those arrays.
 */
#include "window/window_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx::window {

using namespace vx::kit;
namespace {

TEST(WindowMapping, FitsThePictureIntoTheWindowKeepingItsShape) {
    struct Case {
        PixelSize window;
        PixelSize mode;
        PixelRect expected;
    };
    // The expected sizes are the largest 4:3 rectangle in the window, rounded to the nearest
    // pixel, with the spare space halved and rounded down. For 1000x700 the width is 700 * 4 / 3 =
    // 933.3, so 933, and the left bar is 67 / 2 = 33. For 300x200 the width is 266.7, which
    // becomes 267, not 266.
    const Case cases[] = {
        {{640, 480}, {640, 480}, {0, 0, 640, 480}},
        {{1000, 700}, {640, 480}, {33, 0, 933, 700}},    // between 1x and 2x: filled by height
        {{1280, 1024}, {640, 480}, {0, 32, 1280, 960}},  // 2x, bars above and below
        {{1200, 900}, {800, 600}, {0, 0, 1200, 900}},    // 1.5x, no bars at all
        {{1201, 900}, {800, 600}, {0, 0, 1200, 900}},    // one column to spare
        {{1000, 900}, {800, 600}, {0, 75, 1000, 750}},
        {{1000, 300}, {640, 480}, {300, 0, 400, 300}},  // too low: by height
        {{500, 600}, {1024, 768}, {0, 112, 500, 375}},  // too narrow: by width
        {{800, 600}, {1024, 768}, {0, 0, 800, 600}},
        {{640, 480}, {320, 200}, {0, 0, 640, 480}},  // 320x200 at 4:3
        {{1280, 1024}, {320, 200}, {0, 32, 1280, 960}},
        {{1000, 1000}, {320, 200}, {0, 125, 1000, 750}},
        {{300, 200}, {320, 200}, {16, 0, 267, 200}},  // smaller than 320x240
        {{0, 0}, {640, 480}, {0, 0, 0, 0}},           // minimised
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_rect(c.window, c.mode), c.expected)
            << c.window.width << "x" << c.window.height << " showing " << c.mode.width << "x" << c.mode.height;
    }
}

// The kind follows from the shown size against the mode, axis by axis. If either axis is smaller
// the picture is smoothed down, if both are whole multiples it is exact, and otherwise it is
// sharp: enlarged first by the whole part of each factor, then stretched linearly to the final
// size.
TEST(WindowMapping, PlansSharpPixelsUpAndSmoothOnesDown) {
    struct Case {
        PixelSize window;
        PixelSize mode;
        ScaleKind kind;
        PixelSize prescaled;
    };
    // For 2000x1500 showing 800x600 the factor is 2.5, so the first step gives 1600x1200. For
    // 640x480 showing 320x200 the factors are 2 across and 2.4 down, which gives 640x400. In the
    // case of 799x600 the height comes from the width: 799 * 3 / 4 = 599.25, so 599.
    const Case cases[] = {
        {{800, 600}, {800, 600}, ScaleKind::exact, {800, 600}},
        {{1600, 1200}, {800, 600}, ScaleKind::exact, {1600, 1200}},
        {{1200, 900}, {800, 600}, ScaleKind::sharp, {800, 600}},     // below 2x: linear from 1x
        {{2000, 1500}, {800, 600}, ScaleKind::sharp, {1600, 1200}},  // 2.5x: 2x, then linear
        {{1280, 1024}, {640, 480}, ScaleKind::exact, {1280, 960}},
        {{640, 480}, {320, 200}, ScaleKind::sharp, {640, 400}},      // rows 2.4 high: 2, then linear
        {{1600, 1200}, {320, 200}, ScaleKind::exact, {1600, 1200}},  // 5 by 6
        {{320, 240}, {320, 200}, ScaleKind::sharp, {320, 200}},
        {{600, 450}, {800, 600}, ScaleKind::smooth_down, {600, 450}},
        {{799, 600}, {800, 600}, ScaleKind::smooth_down, {799, 599}},
        {{300, 225}, {320, 200}, ScaleKind::smooth_down, {300, 225}},  // narrower, though taller
    };
    for (const Case& c : cases) {
        const ScalePlan plan = scale_plan(c.window, c.mode);
        const auto what = ::testing::Message() << c.window.width << "x" << c.window.height << " showing "
                                               << c.mode.width << "x" << c.mode.height;
        EXPECT_EQ(plan.shown, fit_rect(c.window, c.mode)) << what;
        EXPECT_EQ(plan.kind, c.kind) << what;
        EXPECT_EQ(plan.prescaled, c.prescaled) << what;
    }
    // For a minimised window only the empty rectangle is required; the kind and the first step are
    // left open.
    EXPECT_EQ(scale_plan({0, 0}, {640, 480}).shown, PixelRect{});
}

class Resample : public ::testing::Test {
protected:
    // An opaque pixel with the same value in its three colour channels, so that one number
    // describes it. The level must lie in 0..255, as a larger one would spill into the
    // neighbouring channel.
    static std::uint32_t grey(int level) {
        const auto v = static_cast<std::uint32_t>(level);
        return 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    // Runs the conversion into a buffer of its own and returns only the picture. The source must
    // hold width * height pixels, row after row, as only its start is passed on.
    static std::vector<std::uint32_t> resample(const std::vector<std::uint32_t>& from, PixelSize from_size,
                                               PixelSize to_size) {
        // One guard pixel on each side catches writes outside the picture.
        std::vector<std::uint32_t> out(static_cast<std::size_t>(to_size.width * to_size.height) + 2, 0x12345678u);
        resample_argb(from.data(), from_size, out.data() + 1, to_size);
        EXPECT_EQ(out.front(), 0x12345678u);
        EXPECT_EQ(out.back(), 0x12345678u);
        // Iterators do not convert to pixel values, so the braces choose the range constructor and
        // leave the two guards out.
        return {out.begin() + 1, out.end() - 1};
    }
};

TEST_F(Resample, KeepsAnEvenColourAndTheSamePicture) {
    const std::vector<std::uint32_t> even(12 * 9, 0xFF336699u);
    // Since the weights of a new pixel add up to one, an even colour must come out unchanged to
    // the last bit, whether an axis shrinks, grows or stays. A rounding loss in the weights would
    // darken it.
    for (const PixelSize to : {PixelSize{5, 4}, PixelSize{12, 9}, PixelSize{7, 13}, PixelSize{1, 1}}) {
        EXPECT_EQ(resample(even, {12, 9}, to),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(to.width * to.height), 0xFF336699u))
            << to.width << "x" << to.height;
    }
    std::vector<std::uint32_t> picture;
    // The largest value, 107 * 9973 = 1067111, stays below 2^24, so the opaque alpha byte is not
    // disturbed.
    for (int i = 0; i < 12 * 9; ++i) picture.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 9973));
    EXPECT_EQ(resample(picture, {12, 9}, {12, 9}), picture);
}

TEST_F(Resample, ShrinkingAveragesWhatEachPixelCovers) {
    // Columns of 0, 90, 180, 255 and so on; rows alike. Halved, each pixel is the mean of a 2x2 block.
    std::vector<std::uint32_t> stripes;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) stripes.push_back(grey((x % 2 == 0 ? 0 : 200) + (y % 2 == 0 ? 0 : 40)));
    }
    // A 2x2 block holds 0, 200, 40 and 240, whose sum of 480 divided by 4 is 120.
    EXPECT_EQ(resample(stripes, {6, 4}, {3, 2}), std::vector<std::uint32_t>(6, grey(120)));
    // Three columns into two: the middle one is shared half and half.
    const std::vector<std::uint32_t> row = {grey(0), grey(90), grey(240)};
    // Each new pixel spans 1.5 old ones. The first is (0 + 90 / 2) / 1.5 = 30, the second (90 / 2
    // + 240) / 1.5 = 190.
    EXPECT_EQ(resample(row, {3, 1}, {2, 1}), (std::vector<std::uint32_t>{grey(30), grey(190)}));
    // A one-pixel line is kept as a fainter line, never dropped.
    std::vector<std::uint32_t> line(8, grey(0));
    line[4] = grey(255);
    // Each new pixel spans 8 / 3 old ones, and the middle one runs from 2.67 to 5.33. Pixel 4 lies
    // wholly inside it, so it gets 255 / 2.67 = 95.6, rounded to 96.
    EXPECT_EQ(resample(line, {8, 1}, {3, 1}), (std::vector<std::uint32_t>{grey(0), grey(96), grey(0)}));
}

TEST_F(Resample, GrowingInterpolatesBetweenPixelCentres) {
    const std::vector<std::uint32_t> two = {grey(0), grey(255)};
    // The new centres fall at -0.25, 0.25, 0.75 and 1.25 in old pixels. The outer two are held at
    // 0 and 1, so the ends keep their colour; the inner two give 63.75 and 191.25, rounded to 64
    // and 191.
    EXPECT_EQ(resample(two, {2, 1}, {4, 1}), (std::vector<std::uint32_t>{grey(0), grey(64), grey(191), grey(255)}));
    EXPECT_EQ(resample(two, {1, 2}, {1, 4}), (std::vector<std::uint32_t>{grey(0), grey(64), grey(191), grey(255)}));
    // Each axis on its own: narrower and taller at once.
    const std::vector<std::uint32_t> square = {grey(0), grey(100), grey(200), grey(0), grey(100), grey(200)};
    // Across, three columns shrink to their mean of 100; down, two equal rows grow to three. The
    // two axes therefore need different methods in the same call.
    EXPECT_EQ(resample(square, {3, 2}, {1, 3}), std::vector<std::uint32_t>(3, grey(100)));
}

// What new pixel i takes from old pixel j along an axis of `from` pixels made `to`: its
// share of the span the new pixel covers when shrinking, linear between the nearest
// centres when growing.
double axis_weight(int from, int to, int i, int j) {
    // A span of exactly 1 takes the linear path below, where the centre falls on pixel i itself
    // and the weight is 1 for j == i and 0 elsewhere.
    const double span = static_cast<double>(from) / to;
    if (span > 1.0) {
        const double begin = i * span;
        // The overlap of the new pixel's span with old pixel j, as a part of the span. With 3 made
        // into 2, new pixel 0 covers 0..1.5 and takes 0.5 / 1.5 = 1/3 from old pixel 1. Without
        // the outer max, pixels outside the span would get negative weights.
        return std::max(0.0, std::min(begin + span, j + 1.0) - std::max(begin, static_cast<double>(j))) / span;
    }
    // The halves convert between pixel numbers and pixel centres. The clamp keeps the centre
    // between the first and last old pixel, so at the border one pixel gets the whole weight and
    // the sum stays 1.
    const double centre = std::clamp((i + 0.5) * span - 0.5, 0.0, from - 1.0);
    return std::max(0.0, 1.0 - std::abs(centre - j));
}

// Compares the resampler with a slow, direct sum over the whole source picture. The fast result
// may differ from it by rounding only, so this holds for any rewrite of the resampler that keeps
// the same weights.
TEST_F(Resample, EachPixelIsTheWeightedSumOfWhatItTakes) {
    // Even blocks, which most of a picture is, with odd pixels strewn over them.
    const PixelSize from{37, 29};
    std::vector<std::uint32_t> picture;
    unsigned noise = 12345;
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x) {
            // Unsigned overflow wraps by definition, so the sequence is the same on each run and a
            // failure can be repeated.
            noise = noise * 1103515245u + 12345u;
            const std::uint32_t block = 0xFF000000u | (static_cast<std::uint32_t>(x / 8 * 50) << 16) |
                                        (static_cast<std::uint32_t>(y / 6 * 40) << 8) | 0x80u;
            // The choice uses the upper bits because the low bits of such a generator repeat after
            // short periods. About one pixel in seven becomes noise, the others keep their block's
            // colour.
            picture.push_back((noise >> 16) % 7 == 0 ? 0xFF000000u | (noise & 0xFFFFFFu) : block);
        }
    }
    // One object serves the whole list of sizes, so whatever it keeps from an earlier size must
    // not leak into the next result. The list shrinks, grows, does both at once with 10x31, and
    // returns to 20x15 at the end.
    Resampler kept;
    for (const PixelSize to : {PixelSize{20, 15}, PixelSize{36, 28}, PixelSize{9, 7}, PixelSize{50, 40},
                               PixelSize{10, 31}, PixelSize{20, 15}}) {
        const std::vector<std::uint32_t> shown = resample(picture, from, to);
        std::vector<std::uint32_t> again(shown.size());
        kept.resample(picture.data(), from, again.data(), to);  // after other sizes, too
        EXPECT_EQ(again, shown) << to.width << "x" << to.height;
        for (int y = 0; y < to.height; ++y) {
            for (int x = 0; x < to.width; ++x) {
                for (const int shift : {16, 8, 0}) {
                    double sum = 0;
                    for (int j = 0; j < from.height; ++j) {
                        for (int i = 0; i < from.width; ++i) {
                            const auto value = (picture[static_cast<std::size_t>(j * from.width + i)] >> shift) & 0xFF;
                            // The weights of the two axes are independent, so the share of a
                            // source pixel is their product.
                            sum += axis_weight(from.width, to.width, x, i) * axis_weight(from.height, to.height, y, j) *
                                   value;
                        }
                    }
                    const auto got =
                        static_cast<int>((shown[static_cast<std::size_t>(y * to.width + x)] >> shift) & 0xFF);
                    // Half a level is what rounding to the nearest whole value may cost; the extra
                    // 0.001 allows for inexact arithmetic around a tie.
                    EXPECT_NEAR(got, sum, 0.5 + 1e-3) << to.width << "x" << to.height << " at " << x << "," << y;
                }
            }
        }
    }
}

// A mode gets at least 640x480, so 320x200 opens doubled and in 4:3 shape. If that does not fit
// the room it shrinks in proportion: 768 rows cut to 700 give 700 * 4 / 3 = 933 columns. A room of
// 0x0 must not shrink the window to nothing.
TEST(WindowMapping, NaturalWindowSizeIsTheModeShrunkToTheDesktop) {
    struct Case {
        PixelSize mode;
        PixelSize room;
        PixelSize expected;
    };
    const Case cases[] = {
        {{640, 480}, {1280, 1024}, {640, 480}},   {{320, 200}, {1280, 1024}, {640, 480}},
        {{1024, 768}, {1280, 1024}, {1024, 768}}, {{1024, 768}, {1000, 700}, {933, 700}},
        {{320, 200}, {600, 400}, {533, 400}},     {{1024, 768}, {0, 0}, {1024, 768}},  // desktop unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(natural_window_size(c.mode, c.room), c.expected) << c.mode.width << "x" << c.mode.height;
    }
}

TEST(WindowMapping, ResizedWindowKeepsItsCentreOnTheDesktop) {
    struct Case {
        PixelRect window;
        PixelSize size;
        PixelRect room;
        PixelRect expected;
    };
    // The first window has its centre at 640,512, so a 1024x768 one starts at 640 - 512 = 128 and
    // 512 - 384 = 128. The second would start at 408,356 and is moved back to 1280 - 1024 = 256
    // and 1024 - 768 = 256. If the window is larger than the room, the room's top left corner
    // wins, which keeps the start of the window in view. With an unknown desktop the centred place
    // 260,220 stands as it is.
    const Case cases[] = {
        {{320, 272, 640, 480}, {1024, 768}, {0, 0, 1280, 1024}, {128, 128, 1024, 768}},
        {{600, 500, 640, 480}, {1024, 768}, {0, 0, 1280, 1024}, {256, 256, 1024, 768}},  // pushed back in
        {{-100, -50, 640, 480}, {640, 480}, {0, 30, 1280, 994}, {0, 30, 640, 480}},
        {{100, 100, 640, 480}, {1024, 768}, {0, 0, 800, 600}, {0, 0, 1024, 768}},  // larger than the room
        {{100, 100, 640, 480}, {320, 240}, {0, 0, 0, 0}, {260, 220, 320, 240}},    // desktop unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resized_window_place(c.window, c.size, c.room), c.expected) << c.window.x << "," << c.window.y;
    }
}

TEST(WindowMapping, MapsWindowPixelsToModePixelsClamped) {
    struct Case {
        PixelRect shown;
        PixelSize mode;
        int x, y;
        int expected_x, expected_y;
    };
    // The expected values fit the centre of a window pixel, not its edge. With rows 2.4 pixels
    // high, window row 2 has its centre at 2.5 / 2.4 = 1.04 and gives row 1, where 2 / 2.4 would
    // give 0. Likewise x 282 in the picture starting at 16 is 266.5 * 320 / 267 = 319.4, so the
    // last column can be reached. The empty rectangle must give 0,0 without a division by its
    // width.
    const Case cases[] = {
        {{0, 0, 640, 480}, {640, 480}, 0, 0, 0, 0},
        {{0, 0, 640, 480}, {640, 480}, 639, 479, 639, 479},
        {{0, 32, 1280, 960}, {640, 480}, 1, 33, 0, 0},
        {{0, 32, 1280, 960}, {640, 480}, 2, 34, 1, 1},
        {{0, 32, 1280, 960}, {640, 480}, 1279, 991, 639, 479},
        {{0, 32, 1280, 960}, {640, 480}, 640, 10, 320, 0},   // in the black band above
        {{0, 32, 1280, 960}, {640, 480}, -5, 2000, 0, 479},  // outside the window
        {{0, 32, 1280, 960}, {640, 480}, 5000, -1, 639, 0},
        {{0, 0, 640, 480}, {320, 200}, 1, 1, 0, 0},  // rows 2.4 window pixels high
        {{0, 0, 640, 480}, {320, 200}, 2, 2, 1, 1},
        {{0, 0, 640, 480}, {320, 200}, 4, 4, 2, 1},
        {{0, 0, 640, 480}, {320, 200}, 5, 5, 2, 2},
        {{0, 0, 640, 480}, {320, 200}, 639, 479, 319, 199},
        {{16, 0, 267, 200}, {320, 200}, 16, 100, 0, 100},  // fractional scale
        {{16, 0, 267, 200}, {320, 200}, 282, 199, 319, 199},
        {{0, 0, 0, 0}, {640, 480}, 10, 10, 0, 0},  // nothing shown
    };
    for (const Case& c : cases) {
        const D2Point at = window_to_mode(c.x, c.y, c.shown, c.mode);
        EXPECT_EQ(at.x, c.expected_x) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.expected_y) << c.x << "," << c.y;
    }
}

TEST(WindowMapping, TypedTextBecomesDosCodes) {
    struct Case {
        std::string text;
        std::vector<int> expected;
    };
    // Text that has no code is dropped without a substitute, and decoding goes on behind it. In
    // the cut-off sequence the bracket is not a continuation byte, so it must survive as 40
    // instead of being swallowed with the broken start. An overlong form must not slip through as
    // the character it spells: C0 A0 would otherwise become a space.
    const Case cases[] = {
        {"Az 0~", {65, 122, 32, 48, 126}},
        {"\x7f\r\t\x1b", {}},                       // control characters come as key presses
        {"\xc3\xa9=\xe2\x89\xa1", {130, 61, 240}},  // é, ≡
        {"\xc2\xa0", {255}},                        // no-break space
        {"\xe2\x82\xac\xce\xb2\xe2\x98\xba", {}},   // €, β, ☺: not in the upper half
        {"\xf0\x9f\x98\x80!", {33}},                // beyond the basic plane
        {"a\xc3(b", {97, 40, 98}},                  // cut-off sequence
        {"\xc0\xa0\xed\xa0\x80\x80", {}},           // overlong, surrogate, stray continuation
        {"\xc3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_codes_from_utf8(c.text), c.expected) << c.text;
}

TEST(WindowMapping, CodePage437UpperHalfInOrder) {
    // The position in the string fixes the code: the first character must give 128 and the last
    // 255. The literals are read as UTF-8, so this source must stay in that encoding. A single
    // character lost or doubled shifts the rest and fails the comparison.
    const std::string upper =
        "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
        "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
        "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"
        "\xc2\xa0";  // no-break space
    std::vector<int> expected;
    for (int code = 128; code <= 255; ++code) expected.push_back(code);
    EXPECT_EQ(dos_codes_from_utf8(upper), expected);
}

TEST(WindowMapping, KeyPressesGiveDosConsoleCodes) {
    struct Case {
        KeyPress press;
        KeyAction expected;
    };
    // The two flags are Ctrl and Alt, in that order, and -1 means that the press gives no code.
    // Ctrl with a letter gives its place in the alphabet, so Ctrl+M gives 13, the same as Enter.
    // Alt cancels this. A plain letter gives -1 here because it also arrives as typed text and
    // would otherwise count twice.
    const Case cases[] = {
        {{KeyName::enter, 0, false, false}, {13, false}},    {{KeyName::enter, 0, true, false}, {13, false}},
        {{KeyName::enter, 0, false, true}, {-1, true}},  // Alt+Enter: full screen
        {{KeyName::escape, 0, false, false}, {27, false}},   {{KeyName::backspace, 0, false, false}, {8, false}},
        {{KeyName::tab, 0, false, false}, {9, false}},       {{KeyName::letter, 'a', true, false}, {1, false}},
        {{KeyName::letter, 'm', true, false}, {13, false}},  {{KeyName::letter, 'z', true, false}, {26, false}},
        {{KeyName::letter, 'a', false, false}, {-1, false}},  // comes as typed text
        {{KeyName::letter, 'a', true, true}, {-1, false}},   {{KeyName::other, 0, true, false}, {-1, false}},
    };
    for (const Case& c : cases) {
        const KeyAction action = key_action(c.press);
        EXPECT_EQ(action.code, c.expected.code) << static_cast<int>(c.press.key) << " " << c.press.letter;
        EXPECT_EQ(action.toggle_full_screen, c.expected.toggle_full_screen) << static_cast<int>(c.press.key);
    }
}

TEST(WindowMapping, ExpandsPaletteComponents) {
    // The pairs follow v * 4 + v / 16, which takes 0..63 onto the full 0..255: 32 gives 128 + 2 =
    // 130 and 63 gives 252 + 3 = 255. Multiplying by 4 alone would leave white at 252.
    const int cases[][2] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& c : cases) EXPECT_EQ(expand_component(static_cast<std::uint8_t>(c[0])), c[1]) << c[0];
}

class FrameToArgb : public ::testing::Test {
protected:
    static constexpr int width = 8;
    static constexpr int height = 6;

    FrameToArgb() {
        for (int i = 0; i < 256; ++i) {
            palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64),
                                                    static_cast<std::uint8_t>((i * 7) % 64), 63};
        }
        // The picture uses indexes 0..4 and the pointer 7, 8 and 9, so a pointer pixel cannot be
        // mistaken for the picture. Rows of 8 do not divide by 5, so neighbouring rows differ and
        // a row offset shows.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 5);
        // 255 marks a transparent pointer pixel; only the three places set below are drawn.
        pointer.data.fill(255);
        pointer_at(0, 0) = 7;
        pointer_at(2, 3) = 8;
        pointer_at(23, 15) = 9;
        // The frame only refers to the fixture's arrays, so later changes to them show up in the
        // next conversion. The pointer is not attached here; a test that wants it sets
        // frame.pointer itself.
        frame.pixels = pixels.data();
        frame.width = width;
        frame.height = height;
        frame.palette = &palette;
    }
    std::uint8_t& pointer_at(int row, int column) {
        return pointer.data[static_cast<std::size_t>(row * MouseCursor::width + column)];
    }
    // Works out the expected ARGB value separately from the frame conversion, but shares
    // expand_component with it, which has a test of its own.
    std::uint32_t colour(int index) const {
        const RGB& c = palette[static_cast<std::size_t>(index)];
        return 0xFF000000u | (std::uint32_t{expand_component(c.r)} << 16) |
               (std::uint32_t{expand_component(c.g)} << 8) | expand_component(c.b);
    }
    std::vector<std::uint32_t> picture() const {
        std::vector<std::uint32_t> out;
        for (const std::uint8_t p : pixels) out.push_back(colour(p));
        return out;
    }
    std::vector<std::uint32_t> convert() const {
        // One guard pixel on each side catches writes outside the picture.
        std::vector<std::uint32_t> out(width * height + 2, 0x12345678u);
        frame_to_argb(frame, out.data() + 1);
        EXPECT_EQ(out.front(), 0x12345678u);
        EXPECT_EQ(out.back(), 0x12345678u);
        return {out.begin() + 1, out.end() - 1};
    }

    PaletteData palette{};
    std::array<std::uint8_t, width * height> pixels{};
    MouseCursor pointer{};
    Frame frame{};
};

TEST_F(FrameToArgb, ShowsPixelsThroughThePalette) {
    const std::vector<std::uint32_t> shown = convert();
    // The literal fixes the channel order without help from colour(): 1 becomes 04, 7 becomes 1C
    // and 63 becomes FF.
    EXPECT_EQ(shown[1], 0xFF041CFFu);  // index 1: components 1, 7, 63
    EXPECT_EQ(shown, picture());
}

TEST_F(FrameToArgb, DrawsThePointerOverThePictureClipped) {
    struct Case {
        int x, y, hotspotx, hotspoty;
        std::vector<std::array<int, 3>> drawn;  // x, y, colour index
    };
    // The image's top left corner is the pointer position less the hot spot, so 5,4 with hot spot
    // 2,2 draws from 3,2, just as 3,2 with none does. At 6,0 the second pixel would fall on x 9, y
    // 2; in a flat array that is x 1 of row 3, so columns have to be clipped as well as rows.
    const std::vector<Case> cases = {
        {3, 2, 0, 0, {{3, 2, 7}, {6, 4, 8}}},
        {5, 4, 2, 2, {{3, 2, 7}, {6, 4, 8}}},  // the hot spot moves the image
        {0, 0, 3, 2, {{0, 0, 8}}},             // cut off at the top left
        {7, 5, 0, 0, {{7, 5, 7}}},             // cut off at the bottom right
        {6, 0, 0, 0, {{6, 0, 7}}},             // cut off at the right, not wrapped to the next row
        {-15, -23, 0, 0, {{0, 0, 9}}},
        {-8, 9, 0, 0, {}},  // all outside
    };
    for (const Case& c : cases) {
        pointer.hotspotx = c.hotspotx;
        pointer.hotspoty = c.hotspoty;
        frame.pointer = &pointer;
        frame.pointer_x = c.x;
        frame.pointer_y = c.y;
        std::vector<std::uint32_t> expected = picture();
        for (const auto& [x, y, index] : c.drawn) expected[static_cast<std::size_t>(y * width + x)] = colour(index);
        EXPECT_EQ(convert(), expected) << c.x << "," << c.y;
    }
}

TEST_F(FrameToArgb, BlankedShowsOnlyBlack) {
    frame.blanked = true;
    // The pointer is attached so that the test also shows it disappearing with the picture.
    frame.pointer = &pointer;
    EXPECT_EQ(convert(), std::vector<std::uint32_t>(width * height, 0xFF000000u));
}

TEST_F(FrameToArgb, SomeRowsAreWrittenAsTheWholeFrameHasThem) {
    pointer.hotspotx = 0;
    pointer.hotspoty = 0;
    frame.pointer = &pointer;
    frame.pointer_x = 1;
    frame.pointer_y = 1;  // its pixels on rows 1 and 4
    const std::vector<std::uint32_t> whole = convert();
    for (const bool blanked : {false, true}) {
        frame.blanked = blanked;
        const std::vector<std::uint32_t> expected = convert();
        // Spans include their first row and exclude their end. 2..5 starts below the pointer's top
        // row and still needs its pixel on row 4, -3..9 must be cut to the picture, and 3..3 must
        // write nothing.
        for (const RowSpan rows : {RowSpan{0, 2}, RowSpan{2, 5}, RowSpan{4, 6}, RowSpan{-3, 9}, RowSpan{3, 3}}) {
            std::vector<std::uint32_t> out(width * height, 0x12345678u);
            // The buffer stands for the whole picture: rows go to their own place in it, not to
            // its start, and the rest must keep the filler value.
            frame_rows_to_argb(frame, rows, out.data());
            for (int y = 0; y < height; ++y) {
                const bool inside = y >= rows.first && y < rows.end;
                for (int x = 0; x < width; ++x) {
                    const auto at = static_cast<std::size_t>(y * width + x);
                    EXPECT_EQ(out[at], inside ? expected[at] : 0x12345678u)
                        << "rows " << rows.first << ".." << rows.end << " at " << x << "," << y << " blanked "
                        << blanked;
                }
            }
        }
    }
    EXPECT_NE(whole, convert());  // the pointer's rows came into it
}

// What must be drawn again after the window showed `base`.
class ShownFrameTest : public ::testing::Test {
protected:
    static constexpr int width = 8;
    // The pointer image is 24 rows high, so 40 rows leave some below it where a pixel can change
    // without touching the pointer.
    static constexpr int height = 40;

    ShownFrameTest() {
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
        for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 64), 1, 2};
        cursor.data.fill(255);
        cursor.data[0] = 15;
        cursor.hotspoty = 2;
        base.pixels = pixels.data();
        base.width = width;
        base.height = height;
        base.palette = &palette;
        base.pointer = &cursor;
        base.pointer_x = 3;
        base.pointer_y = 4;  // the image on rows 2..25
    }

    std::array<std::uint8_t, width * height> pixels{};
    PaletteData palette{};
    MouseCursor cursor{};
    Frame base{};
};

TEST_F(ShownFrameTest, OnlyWhatLooksDifferentIsDrawnAgain) {
    struct Case {
        const char* what;
        // A case alters copies of the frame, pixels, palette and cursor, so it cannot affect the
        // case after it.
        std::function<void(Frame&, std::array<std::uint8_t, width * height>&, PaletteData&, MouseCursor&)> change;
        RowSpan expected;
    };
    const auto row_pixel = [](int row) { return static_cast<std::size_t>(row * width + 5); };
    // The result is a single span, so changes on rows 27 and 33 also take in the rows between. A
    // moved pointer needs its old and new place: from rows 2..25 to 18..41, cut at the bottom,
    // gives 2..40. A changed pointer image counts with its full height, though only one of its
    // pixels differs. Palette, blanking and size affect the whole picture.
    const Case cases[] = {
        {"nothing", [](auto&, auto&, auto&, auto&) {}, {}},
        {"a pixel", [&](auto&, auto& p, auto&, auto&) { ++p[row_pixel(30)]; }, {30, 31}},
        {"pixels on two rows",
         [&](auto&, auto& p, auto&, auto&) {
             ++p[row_pixel(27)];
             ++p[row_pixel(33)];
         },
         {27, 34}},
        {"the last row", [&](auto&, auto& p, auto&, auto&) { ++p[row_pixel(39)]; }, {39, 40}},
        {"a palette entry", [](auto&, auto&, auto& pal, auto&) { pal[200].b = 9; }, {0, height}},
        {"the display switched off", [](auto& f, auto&, auto&, auto&) { f.blanked = true; }, {0, height}},
        {"the pointer moved", [](auto& f, auto&, auto&, auto&) { f.pointer_y = 20; }, {2, 40}},
        {"the pointer moved across", [](auto& f, auto&, auto&, auto&) { f.pointer_x = 0; }, {2, 26}},
        {"the pointer hidden", [](auto& f, auto&, auto&, auto&) { f.pointer = nullptr; }, {2, 26}},
        {"the pointer's image", [](auto&, auto&, auto&, auto& c) { c.data[1] = 0; }, {2, 26}},
        {"the pointer's hot spot", [](auto&, auto&, auto&, auto& c) { c.hotspoty = 0; }, {2, 28}},
        {"another size", [](auto& f, auto&, auto&, auto&) { f.height = 20; }, {0, 20}},
    };
    for (const Case& c : cases) {
        ShownFrame shown;
        EXPECT_EQ(shown.changed(base), (RowSpan{0, height})) << "nothing shown yet";
        shown.remember(base, {0, height});
        // The copies lie at other addresses than what was remembered. As the case that changes
        // nothing expects an empty span, the comparison has to go by contents, not by pointers.
        auto changed_pixels = pixels;
        auto changed_palette = palette;
        auto changed_cursor = cursor;
        Frame frame = base;
        frame.pixels = changed_pixels.data();
        frame.palette = &changed_palette;
        if (frame.pointer != nullptr) frame.pointer = &changed_cursor;
        c.change(frame, changed_pixels, changed_palette, changed_cursor);
        const RowSpan rows = shown.changed(frame);
        // The span must be read before remember() is called, since that makes this frame the new
        // base for comparison.
        EXPECT_EQ(rows, c.expected) << c.what << ": rows " << rows.first << ".." << rows.end;
        // Once shown, the same frame needs nothing.
        shown.remember(frame, rows);
        EXPECT_TRUE(shown.changed(frame).empty()) << c.what;
        shown.forget();
        EXPECT_EQ(shown.changed(frame), (RowSpan{0, frame.height})) << c.what << ", forgotten";
    }
}

TEST_F(ShownFrameTest, ASwitchedOffDisplayHidesEveryChangeUntilItIsOn) {
    ShownFrame shown;
    // While the display is off, old and new frame are both black whatever lies beneath, so pixel,
    // palette and pointer changes need no drawing. They must not be lost, though: switching on has
    // to redraw all rows.
    base.blanked = true;
    shown.remember(base, {0, height});
    ++pixels[100];
    palette[3].r = 40;
    base.pointer_y = 30;
    EXPECT_TRUE(shown.changed(base).empty());
    base.blanked = false;
    EXPECT_EQ(shown.changed(base), (RowSpan{0, height}));
    shown.remember(base, {0, height});
    // What it remembered then is the picture switched on, row for row.
    ++pixels[static_cast<std::size_t>(12 * width)];
    // The pointer now covers rows from 28 on, clear of row 12. Had an older palette or pointer
    // place been remembered, the span would be wider than this one row.
    EXPECT_EQ(shown.changed(base), (RowSpan{12, 13}));
}

TEST(WindowMapping, TellsASoftwareGlFromAGraphicsCard) {
    // One graphics card's name mentions LLVM just as the llvmpipe name does, so that word alone
    // cannot decide.
    const std::pair<const char*, bool> names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Apple Software Renderer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},  // no GL at all
    };
    for (const auto& [name, software] : names) EXPECT_EQ(software_rasterizer(name), software) << name;
}

}  // namespace
}  // namespace vx::window
