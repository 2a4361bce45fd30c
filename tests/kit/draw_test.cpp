/*
 * Draws with the kit's primitives and checks the pixels that result, with GETPOINT for single
 * positions and count_colour for totals, so a stray or missing pixel anywhere on the screen
 * changes a count. Tests that set no mode themselves rely on starting with a cleared 640 by 480
 * screen. Palette indices are what these checks see; the video on and off test instead installs
 * its own Backend, which records the true-colour picture handed to present, because blanking shows
 * only there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/kit_fixture.h"
#include "window/window_mapping.h"

namespace vx::testing {
namespace {

using namespace vx::kit;
using namespace vx::host;

using DrawTest = KitTest;

TEST_F(DrawTest, ModesSetTheirSizeClearTheScreenAndLoadTheDefaultPalette) {
    struct Case {
        int (*set)();
        int maxx, maxy;
    } cases[] = {{RES320, 319, 199}, {RES640, 639, 479}, {RES800, 799, 599}, {RES1024, 1023, 767}};
    for (const auto& c : cases) {
        // Spoil the picture and blacken the whole palette before every mode set, so the zero
        // pixels and the white entry 15 found afterwards can only come from the set itself.
        FILLPAGE(7);
        PALSET(PaletteData{}, 0, 255);
        EXPECT_EQ(c.set(), 1);
        EXPECT_EQ(MAXX, c.maxx);
        EXPECT_EQ(MAXY, c.maxy);
        // MAXX and MAXY are the last valid coordinates, so 319 and 199 mean 320 * 200 = 64000
        // pixels.
        EXPECT_EQ(count_colour(0), (c.maxx + 1) * (c.maxy + 1));
        PaletteData now{};
        PALGET(now, 0, 255);
        EXPECT_EQ(now[0], (RGB{0, 0, 0}));
        EXPECT_EQ(now[15], (RGB{63, 63, 63}));
    }
}

TEST_F(DrawTest, PointsOutsideTheScreenAreIgnoredAndReadAsZero) {
    const int outside[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-100000, 100000}};
    for (const auto& p : outside) {
        DRWPOINT(SET, 9, p[0], p[1]);
        EXPECT_EQ(GETPOINT(p[0], p[1]), 0);
    }
    // Catches a write that wrapped instead of being dropped: in a row-by-row buffer x = 640 on row
    // 0 would land on x = 0 of row 1.
    EXPECT_EQ(count_colour(0), 640 * 480);
    DRWPOINT(SET, 9, 639, 479);
    EXPECT_EQ(GETPOINT(639, 479), 9);
}

TEST_F(DrawTest, ExclusiveOrCombinesAndUndoes) {
    DRWPOINT(SET, 0b1100, 5, 5);
    DRWPOINT(XOR, 0b1010, 5, 5);
    EXPECT_EQ(GETPOINT(5, 5), 0b0110);
    // A box, line and text drawn twice in exclusive-or leave the screen as it was:
    // every pixel of each is touched exactly once.
    FILLPAGE(3);
    for (int round = 0; round < 2; ++round) {
        DRWBOX(XOR, 0x55, 10, 10, 20, 30);
        DRWBOX(XOR, 0x55, 40, 40, 40, 60);  // one column wide
        DRWLINE(XOR, 0x21, 100, 100, 150, 117);
        DRWSTRING(XOR, 0x44, 0x0F, "Ab", 300, 300);
        // Reaches past the right and bottom edges; both rounds must clip alike for the second to
        // undo the first.
        DRWFILLBOX(XOR, 0x80, 630, 470, 700, 500);
    }
    EXPECT_EQ(count_colour(3), 640 * 480);
}

TEST_F(DrawTest, BoxesIncludeTheirCornersInEitherOrder) {
    // The same box from three pairs of opposite corners: columns 10 to 14 and rows 20 to 23, both
    // ends included, so 5 by 4 pixels.
    for (const auto& corners : {std::array{10, 20, 14, 23}, std::array{14, 23, 10, 20}, std::array{14, 20, 10, 23}}) {
        FILLPAGE(0);
        DRWFILLBOX(SET, 5, corners[0], corners[1], corners[2], corners[3]);
        EXPECT_EQ(count_colour(5), 5 * 4);
        EXPECT_EQ(GETPOINT(10, 20), 5);
        EXPECT_EQ(GETPOINT(14, 23), 5);
        EXPECT_EQ(GETPOINT(15, 23), 0);
        FILLPAGE(0);
        DRWBOX(SET, 6, corners[0], corners[1], corners[2], corners[3]);
        // Top and bottom rows of 5, plus two sides of 2 pixels each, since the corners already
        // belong to the rows: 14 in all.
        EXPECT_EQ(count_colour(6), 2 * 5 + 2 * 2);
        EXPECT_EQ(GETPOINT(12, 21), 0);  // hollow
        EXPECT_EQ(GETPOINT(14, 20), 6);
        EXPECT_EQ(GETPOINT(10, 23), 6);
    }
}

TEST_F(DrawTest, ShapesReachingOffTheScreenDrawTheirVisiblePart) {
    DRWFILLBOX(SET, 4, -10, -10, 9, 9);
    // Only 0 to 9 of each axis is visible, 10 by 10 pixels.
    EXPECT_EQ(count_colour(4), 100);
    FILLPAGE(0);
    DRWBOX(SET, 4, -5, -5, 700, 500);  // all four sides off the screen
    // Sides that lie off the screen vanish; clamping them to the edge would draw a frame round the
    // screen here.
    EXPECT_EQ(count_colour(4), 0);
    DRWBOX(SET, 4, -5, 5, 700, 10);
    // Rows 5 and 10 cross the full width, while the sides at x = -5 and x = 700 are not seen.
    EXPECT_EQ(count_colour(4), 2 * 640);
    FILLPAGE(0);
    DRWLINE(SET, 4, -100, 0, 739, 0);
    EXPECT_EQ(count_colour(4), 640);
}

TEST_F(DrawTest, LinesIncludeBothEndsAndAreSymmetric) {
    DRWLINE(SET, 2, 3, 4, 3, 4);
    EXPECT_EQ(count_colour(2), 1);
    FILLPAGE(0);
    DRWLINE(SET, 2, 10, 10, 20, 15);
    EXPECT_EQ(GETPOINT(10, 10), 2);
    EXPECT_EQ(GETPOINT(20, 15), 2);
    EXPECT_EQ(count_colour(2), 11);  // one pixel per column of the longer axis
    // The slope of 5 in 10 puts every odd step exactly halfway between two rows, so rounding that
    // depended on the direction would leave pixels behind.
    DRWLINE(SET, 0, 20, 15, 10, 10);
    EXPECT_EQ(count_colour(2), 0);  // drawn backwards it covers the same pixels
}

TEST_F(DrawTest, TextSetsForegroundAndBackgroundOfEachCell) {
    DRWSTRING(SET, 255, 235, "A ", 100, 50);
    // Two cells of 8 by 14, every pixel either text or background.
    int ink = 0;
    for (int y = 50; y < 64; ++y)
        for (int x = 100; x < 116; ++x) {
            const int c = GETPOINT(x, y);
            ASSERT_TRUE(c == 255 || c == 235) << x << "," << y;
            ink += c == 255;
        }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(GETPOINT(99, 50), 0);
    EXPECT_EQ(GETPOINT(116, 50), 0);
    EXPECT_EQ(GETPOINT(100, 64), 0);
    for (int y = 50; y < 64; ++y)
        for (int x = 108; x < 116; ++x) EXPECT_EQ(GETPOINT(x, y), 235);  // the blank
}

TEST_F(DrawTest, ExclusiveOrTextWithBackgroundZeroLeavesTheBackground) {
    FILLPAGE(242);
    DRWSTRING(XOR, 44, 0, "Start", 10, 12);
    int label = 0;
    // Scans the whole screen, not just the text's cells. Background 0 leaves 242 as it is, and ink
    // gives 242 ^ 44 = 222.
    for (int y = 0; y <= MAXY; ++y)
        for (int x = 0; x <= MAXX; ++x) {
            const int c = GETPOINT(x, y);
            ASSERT_TRUE(c == 242 || c == (242 ^ 44));
            label += c == (242 ^ 44);
        }
    EXPECT_GT(label, 20);
}

TEST_F(DrawTest, EveryCodeDrawsWithinItsCell) {
    char all[256];
    // Code i sits at index i - 1, leaving the last place for the terminator; code 0 is left out
    // because it would end the string.
    for (int i = 1; i < 256; ++i) all[i - 1] = static_cast<char>(i);
    all[255] = '\0';
    // No pixel of the top 14 rows may stay 0, and text running past the right edge must not wrap
    // onto the rows below.
    DRWSTRING(SET, 1, 2, all, 0, 0);
    // 255 cells: 80 fit on the 640 pixel row, the rest are clipped.
    EXPECT_EQ(count_colour(0), 640 * 480 - 640 * 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 6 * 8; x < 7 * 8; ++x) EXPECT_EQ(GETPOINT(x, y), 2);  // code 7 has no glyph: a blank cell
    DRWSTRING(SET, 1, 2, "xyz", 636, 475);                                 // clipped at the corner
    // Ink is 1 and background 2, so any non-zero value proves the visible 4 by 5 pixel corner was
    // drawn.
    EXPECT_NE(GETPOINT(639, 479), 0);
}

TEST_F(DrawTest, BezierRunsFromFirstToLastPointAndErasesExactly) {
    const D2Point a{10, 400}, b{100, 10}, c{500, 10}, d{600, 400};
    DRWCUBICBEZIER(SET, 15, a, b, c, d);
    EXPECT_EQ(GETPOINT(10, 400), 15);
    EXPECT_EQ(GETPOINT(600, 400), 15);
    const int drawn = count_colour(15);
    EXPECT_GT(drawn, 590);  // at least one pixel per column it spans
    DRWCUBICBEZIER(SET, 0, a, b, c, d);
    EXPECT_EQ(count_colour(15), 0);
    // Control points far outside the screen, and an end point one column past the right edge, must
    // still leave the visible part drawn.
    DRWCUBICBEZIER(SET, 15, {-90, -90}, {300, 700}, {900, -50}, {640, 479});
    EXPECT_GT(count_colour(15), 0);
}

TEST_F(DrawTest, FillPageCoversTheScreenAndModesAreKnownByNumber) {
    FILLPAGE(77);
    EXPECT_EQ(count_colour(77), 640 * 480);
    EXPECT_EQ(VIDEOMODEGET(), 0x101);
    VIDEOMODESET(TEXT_MODE);
    EXPECT_EQ(VIDEOMODEGET(), TEXT_MODE);
}

// A screen that keeps what the user was last shown, in true colour.
class SeenScreen final : public Backend {
public:
    bool display_available() override { return true; }
    bool set_mode(int, int) override { return true; }
    void present(const Frame& frame) override {
        // Resized for each frame, so the counts from showing always cover exactly the mode last
        // presented.
        shown.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height), 0);
        window::frame_to_argb(frame, shown.data());
    }
    void pump(InputSink&) override {}
    bool real_time() const override { return false; }
    int refresh_rate() const override { return 70; }
    std::int64_t now() override { return clock_; }
    // Time moves only here, and zero or negative waits leave it alone, so the clock never runs
    // backwards.
    void sleep(std::int64_t microseconds) override { clock_ += microseconds > 0 ? microseconds : 0; }
    void tone(unsigned, std::int64_t) override {}

    // How many shown pixels have colour `argb`.
    long showing(std::uint32_t argb) const { return std::count(shown.begin(), shown.end(), argb); }

    std::vector<std::uint32_t> shown;

private:
    std::int64_t clock_ = 0;
};

TEST_F(DrawTest, VideoOffShowsBlackAndVideoOnShowsThePictureKeptMeanwhile) {
    auto owned = std::make_unique<SeenScreen>();
    // Taken before the move below, which leaves owned empty; the reference is good only while the
    // installed backend lives.
    const SeenScreen& screen = *owned;
    use_backend(std::move(owned));
    constexpr std::uint32_t black = 0xFF000000u;
    constexpr std::uint32_t red = 0xFFFF0000u;
    constexpr std::uint32_t green = 0xFF00FF00u;
    constexpr long all = 640L * 480L;
    RES640();
    PaletteData palette{};
    // Palette components run to 63, which must reach the screen as 255 for the red and green
    // counts to match.
    palette[77] = RGB{63, 0, 0};
    palette[78] = RGB{0, 63, 0};
    PALSET(palette, 0, 255);
    FILLPAGE(77);
    refresh_display(true);
    EXPECT_EQ(screen.showing(red), all);

    VIDEOOFF();
    refresh_display(true);
    EXPECT_EQ(screen.showing(black), all);
    // Drawing goes on into the hidden picture, and a mode set keeps the display off.
    DRWFILLBOX(SET, 78, 0, 0, 9, 9);
    refresh_display(true);
    EXPECT_EQ(screen.showing(black), all);
    // count_colour reads the kit's own picture, which has taken the 100 pixel box although the
    // screen shows black.
    EXPECT_EQ(count_colour(77), all - 100);

    VIDEOON();
    refresh_display(true);
    EXPECT_EQ(screen.showing(green), 100);
    EXPECT_EQ(screen.showing(red), all - 100);

    VIDEOOFF();
    RES800();
    refresh_display(true);
    EXPECT_EQ(screen.showing(black), 800L * 600L);
    FILLPAGE(77);
    // The mode set has loaded the default palette, so entry 77 must be made red again before the
    // picture is shown.
    PALSET(palette, 0, 255);
    VIDEOON();
    refresh_display(true);
    EXPECT_EQ(screen.showing(red), 800L * 600L);
}

}  // namespace
}  // namespace vx::testing
