// Location and animation files: written and read back to the same bits and the same
// text, and every malformed file refused with its name and line.
#include "render/location.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "render/animation_file.h"
#include "support/temp_dir.h"

namespace vx::render {
namespace {

namespace fs = std::filesystem;

// Comparing bits tells -0.0 from 0.0, which == takes as equal.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The order of the arguments matters: a is the view that was written and b the one read back. The
// text in b is what toml_number_text made of a, which need not be the text a holds. The two arrays
// run in parallel, so a further number has to go into both, at the same place, and into the loop's
// bound.
void expect_same_view(const View& a, const View& b) {
    EXPECT_EQ(a.formula, b.formula);
    EXPECT_EQ(a.square, b.square);
    const Number* left[] = {&a.p, &a.q, &a.zoom, &a.iter, &a.x};
    const Number* right[] = {&b.p, &b.q, &b.zoom, &b.iter, &b.x};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bits(left[i]->value), bits(right[i]->value)) << left[i]->text;
        EXPECT_EQ(toml_number_text(*left[i]), right[i]->text);
    }
}

TEST(LocationFile, WrittenAndReadBackGivesTheSameBits) {
    // A fixed seed makes each run draw the same sequence, so a failure can be repeated.
    std::mt19937_64 random(2);
    const auto any = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    for (int i = 0; i < 300; ++i) {
        Location location;
        // Gives 1 to 5, the formula numbers a file may hold; 6 is refused further down.
        location.view.formula = 1 + static_cast<int>(random() % 5);
        location.view.p = number_of(any(-2.5, 2.5));
        // The first round uses minus zero, whose sign is easily lost on the way through text.
        location.view.q = number_of(i == 0 ? -0.0 : any(-2, 2));
        // Drawing the exponent spreads the zooms evenly over their magnitudes, from about 4.5e-5
        // to 2.5e30. Drawing the zoom itself would leave nearly all of them near the top.
        location.view.zoom = number_of(std::exp(any(-10, 70)));
        location.view.iter = number_of(any(1, 1e9));
        location.view.x = number_of(any(0.001, 100));
        location.view.square = i % 2 == 1;
        const std::string text = location_text(location, "");
        Location back;
        // A Problem tests as true when something went wrong, so false here means the text was
        // accepted.
        ASSERT_FALSE(parse_location(text, "spot.toml", "", back)) << text;
        expect_same_view(location.view, back.view);
        // Writing what was read gives the same text again, so repeated saving does not make a file
        // drift.
        EXPECT_EQ(location_text(back, ""), text);
    }
}

// The digits of p go far past what a double holds, so the value is rounded while the text keeps
// them all for writing back. What does change is the form around the numbers: the formula's name
// takes its standard capitals, 1_000.5 loses its underscore, strings get single quotes and the
// remark after the palette is dropped.
TEST(LocationFile, NumbersKeepTheirTextAsWritten) {
    const std::string text =
        "formula = \"mandelbrot ZX\"\np = -0.74364388703715100000000001\nq = 1_000.5\nzoom = 2e+09\niter = 300\n"
        "x = 2.50\npalette = \"palettes/ice.map\" # the blue one\n";
    Location location;
    ASSERT_FALSE(parse_location(text, "spot.toml", "", location));
    EXPECT_EQ(location.view.formula, 2);
    EXPECT_EQ(location.view.p.text, "-0.74364388703715100000000001");
    EXPECT_EQ(location.view.p.value, -0.743643887037151);
    EXPECT_EQ(location.view.q.value, 1000.5);
    EXPECT_EQ(location.view.zoom.value, 2e9);
    EXPECT_EQ(location.view.iter.value, 300.0);
    EXPECT_EQ(location.palette.path, "palettes/ice.map");
    EXPECT_EQ(location_text(location, ""),
              "formula = 'Mandelbrot zX'\np = -0.74364388703715100000000001\nq = 1000.5\nzoom = 2e+09\niter = 300\n"
              "x = 2.50\npalette = 'palettes/ice.map'\n");
}

TEST(LocationFile, KeysLeftOutKeepTheirValuesAndPathsFollowTheFile) {
    testing::TempDir dir;
    fs::create_directories(dir.path / "spots");
    // The palette's path counts from the folder of the file that names it:
    // spots/../palettes/ice.map comes out as palettes/ice.map. No such palette exists here, so
    // reading a location does not need the palette to be there. The unnamed stream closes at the
    // end of the statement, before the file is read.
    std::ofstream(dir.path / "spots" / "a.toml") << "zoom = 8\npalette = \"../palettes/ice.map\"\n";
    Location location;
    // Set before reading, to show that a key missing from the file leaves the caller's value
    // alone.
    location.view.iter = number_of(77);
    ASSERT_FALSE(read_location_file("spots/a.toml", location));
    EXPECT_EQ(location.view.zoom.value, 8.0);
    EXPECT_EQ(location.view.iter.value, 77.0);
    EXPECT_EQ(location.view.p.value, 0.0);
    EXPECT_EQ(location.palette.path, "palettes/ice.map");
    // Written into another folder, the path is seen from there.
    EXPECT_NE(location_text(location, "spots").find("palette = '../palettes/ice.map'"), std::string::npos);
    EXPECT_NE(location_text(location, "").find("palette = 'palettes/ice.map'"), std::string::npos);
    // An absolute path means the same from every folder and is left as it is.
    EXPECT_EQ(path_seen_from("/abs/lava.map", "spots"), "/abs/lava.map");
}

// A palette given as colours is written out in full and read back entry by entry. The entries all
// differ, for example entry 70 is {6, 57, 17}, so a change of order or a swapped channel would
// show.
TEST(LocationFile, ThePaletteOfAPictureGoesIntoTheFile) {
    Location location;
    kit::PaletteData colours{};
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(63 - (i & 63)),
                      static_cast<std::uint8_t>(i / 4)};
    location.palette = PaletteChoice{"", colours};
    Location back;
    ASSERT_FALSE(parse_location(location_text(location, ""), "spot.toml", "", back));
    // Checked with ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(back.palette.colours.has_value());
    EXPECT_EQ(*back.palette.colours, colours);
}

// The message is only the start of what is expected. Where it ends after the line number, the rest
// of the wording is left open.
struct BadFile {
    const char* text;
    const char* message;
};

TEST(LocationFile, MalformedFilesNameTheFileAndLine) {
    const BadFile cases[] = {
        {"p = 1.5\nzoom = -2\n", "spot.toml:2: zoom -2 must be above 0"},
        {"zoom = 0\n", "spot.toml:1: zoom 0 must be above 0"},
        {"\n\niter = 0\n", "spot.toml:3: iter 0 must be above 0 and at most 1e9"},
        {"iter = 1e10\n", "spot.toml:1: iter 1e10 must be above 0 and at most 1e9"},
        {"x = -1.0\n", "spot.toml:1: x -1.0 must be above 0"},
        {"p = inf\n", "spot.toml:1: p inf is not a finite number"},
        {"q = nan\n", "spot.toml:1: q nan is not a finite number"},
        {"iter = \"50\"\n", "spot.toml:1: iter must be a number"},  // P, Q and ZOOM may be strings
        {"zoom = 1e2001\n", "spot.toml:1: zoom 1e2001 is past the deepest zoom, 1e2000"},
        {"zom = 2\n", "spot.toml:1: unknown key zom"},
        {"formula = \"Julia\"\n", "spot.toml:1: formula must be one of"},
        {"formula = 6\n", "spot.toml:1: formula must be one of"},
        {"square = 1\n", "spot.toml:1: square must be true or false"},
        {"palette = 5\n", "spot.toml:1: palette must name a .map file or hold 256 entries"},
        {"palette = [[1, 2, 3]]\n", "spot.toml:1: palette must name a .map file or hold 256 entries"},
        {"p = 1\np = 2\n", "spot.toml:2: "},
        {"p = 01.5\n", "spot.toml:1: "},
        {"p =\n", "spot.toml:1: "},
        {"[view]\np = 1\n", "spot.toml:1: unknown key view"},
        {"\x01 = 2\n", "spot.toml:1: "},
    };
    for (const auto& c : cases) {
        Location location;
        const Problem problem = parse_location(c.text, "spot.toml", "", location);
        EXPECT_EQ(problem.status, status_bad_input) << c.text;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(problem.message.rfind(c.message, 0), 0U) << c.text << " gave " << problem.message;
        // A problem has to fit on one line, also where the text is not valid TOML at all.
        EXPECT_EQ(problem.message.find('\n'), std::string::npos) << problem.message;
        // In the first case p = 1.5 is valid and comes before the bad zoom, yet it must not reach
        // the caller: a file is taken whole or not at all.
        EXPECT_EQ(location.view.p.value, 0.0) << "a refused file changes nothing: " << c.text;
    }
}

TEST(LocationFile, FilesThatAreNotThere) {
    testing::TempDir dir;
    Location location;
    EXPECT_EQ(read_location_file("missing.toml", location).message, "location file missing.toml does not exist");
    EXPECT_EQ(read_location_file(".", location).message, "location file . is not a regular file");
    // One byte past a mebibyte. A run of # is a valid TOML comment, so size is the only ground for
    // refusing it.
    std::ofstream("big.toml") << std::string(1024 * 1024 + 1, '#');
    EXPECT_EQ(read_location_file("big.toml", location).message.rfind("location file big.toml is too large", 0), 0U);
}

// Formula, palette, square and frames stand at the top and hold for the whole animation, while
// start and end carry only the five numbers. The top-level square is expected in the start view
// too.
TEST(AnimationFile, ReadsTheSetsAndTheFrames) {
    const std::string text =
        "formula = 1\npalette = \"palettes/ice.map\"\nframes = 40\nsquare = true\n"
        "[start]\np = -0.75\nq = 0.1\nzoom = 1\niter = 100\n[end]\np = -0.74\nzoom = 1e6\niter = 2000\nx = 1.5\n";
    Animation animation;
    ASSERT_FALSE(parse_animation(text, "zoom.toml", "", animation));
    EXPECT_EQ(animation.frames, 40U);
    EXPECT_EQ(animation.start.p.value, -0.75);
    EXPECT_EQ(animation.start.q.value, 0.1);
    EXPECT_EQ(animation.end.q.value, 0.0);  // left out: the initial value
    EXPECT_EQ(animation.end.zoom.value, 1e6);
    EXPECT_EQ(animation.end.x.value, 1.5);
    EXPECT_TRUE(animation.start.square);
    EXPECT_EQ(animation.palette.path, "palettes/ice.map");
    const engine::FrameValues values{0.5, 0.25, 8.0, 60.5, 2.0};
    // The frame takes its formula and square from the animation and its numbers from the values.
    // The iteration count 60.5 is passed on without rounding.
    const View frame = frame_view(animation, values);
    EXPECT_EQ(frame.formula, 1);
    EXPECT_TRUE(frame.square);
    EXPECT_EQ(frame.iter.value, 60.5);
}

// Lines are counted through the whole file, not within a table. In the last case both ends are
// finite, but their difference of 3.4e308 would overflow a double; the limit of 1e300 keeps such
// differences finite, and the first offender is the one named.
TEST(AnimationFile, MalformedFilesNameTheFileAndLine) {
    const BadFile cases[] = {
        {"frames = 0\n", "zoom.toml:1: frames must be a whole number from 1 to 65535"},
        {"frames = 65536\n", "zoom.toml:1: frames must be a whole number from 1 to 65535"},
        {"frames = 2.5\n", "zoom.toml:1: frames must be a whole number from 1 to 65535"},
        {"[start]\nzoom = 0\n", "zoom.toml:2: zoom 0 must be above 0"},
        {"[end]\niter = -5\n", "zoom.toml:2: iter -5 must be above 0 and at most 1e9"},
        {"[end]\nsize = 5\n", "zoom.toml:2: unknown key size"},
        {"start = 5\n", "zoom.toml:1: start must be a table of p, q, zoom, iter and x"},
        {"p = 1\n", "zoom.toml:1: unknown key p"},
        {"frames = 10\n[start]\np = abc\n", "zoom.toml:3: "},
        {"frames = 3\n[start]\np = 1.7e308\n[end]\np = -1.7e308\n",
         "zoom.toml:3: p 1.7e308 is too large (the limit is 1e300)"},
    };
    for (const auto& c : cases) {
        Animation animation;
        const Problem problem = parse_animation(c.text, "zoom.toml", "", animation);
        EXPECT_EQ(problem.status, status_bad_input) << c.text;
        EXPECT_EQ(problem.message.rfind(c.message, 0), 0U) << c.text << " gave " << problem.message;
    }
}

}  // namespace
}  // namespace vx::render
