// Deep views through vorbelix-render as a user runs it: the switch from the explorer's
// doubles to the deep path, numbers of any length on the command line and in files,
// deep animations, and what it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "deep/deep.h"
#include "direct.h"
#include "engine/frame_render.h"
#include "kit/kit.h"
#include "support/program_dir.h"
#include "support/run_program.h"

namespace vx::deep {
namespace {

namespace fs = std::filesystem;
using vx::testing::ProgramDir;
using vx::testing::read_whole;

constexpr const char* machine = "vga=16 mouse=3 cpu=586 mem=1024 xms=30000 handles=32";
// A minibrot of period 69 beside c = i, with spirals around it down to zoom 1e50.
constexpr const char* spiral_p =
    "-3.47526746561276033062373630384149575174620804558205601779400722784760699088264733e-26";
constexpr const char* spiral_q =
    "9.999999999999999999999999883844933490464246318848508082597952304781892577787564672e-1";

vx::testing::ProgramResult render(const fs::path& dir, const std::vector<std::string>& args) {
    vx::testing::ProgramOptions options;
    options.program = VORBELIX_RENDER_EXE;
    return vx::testing::finish_program(vx::testing::start_program(dir, args, options), dir);
}

void render_ok(const fs::path& dir, const std::vector<std::string>& args) {
    const auto result = render(dir, args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// The colour indexes of a PCX picture, row after row.
std::vector<std::uint8_t> pcx_indexes(const fs::path& path, int& width, int& height) {
    std::vector<std::uint8_t> pixels;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return pixels;
    kit::PcxInfo info;
    kit::PaletteData palette{};
    const bool ok = kit::read_pcx(file, info, palette, [&](int, std::span<const std::uint8_t> row) {
        pixels.insert(pixels.end(), row.begin(), row.end());
    });
    std::fclose(file);
    width = info.width;
    height = info.height;
    if (!ok) pixels.clear();
    return pixels;
}

// The direct high-precision picture of `v`, with the explorer's last touch (the pixel
// above the bottom-right corner takes the corner's colour), as the program writes it.
std::vector<std::uint8_t> direct_picture(const View& v) {
    auto picture = testing::indexes_of(testing::direct_counts(v));
    const std::size_t corner = static_cast<std::size_t>(v.height) * static_cast<std::size_t>(v.width) - 1;
    picture[corner - static_cast<std::size_t>(v.width)] = picture[corner];
    return picture;
}

void expect_agrees(const std::vector<std::uint8_t>& picture, const View& v, int min_distinct) {
    const auto direct = direct_picture(v);
    ASSERT_EQ(picture.size(), direct.size());
    const testing::Agreement a = testing::compare_indexes(picture, direct, v.width, v.height);
    EXPECT_LE(a.differing * 1000, a.total) << a.differing << " of " << a.total << " differ:" << a.where;
    EXPECT_FALSE(a.touching) << a.where;
    EXPECT_GE(a.distinct, min_distinct);
}

std::string menu(int n) { return "idle 30\nclick 80 " + std::to_string(36 * n + 17) + "\n"; }
std::string dialog(int top) { return "idle 30\nclick 200 " + std::to_string(top + 17) + "\n"; }

// The switch: just inside the double range the render program draws the explorer's
// picture byte for byte (the explorer itself saved it); just past it the deep path
// draws what direct high-precision iteration gives.
TEST(DeepRender, TheExplorersPictureUpToTheSwitchAndTheDeepPathPastIt) {
    ProgramDir dir;
    // 1024x768 around the origin switches at zoom 5.2e9: 5e9 is inside.
    const char* p = "-0.743643887037151";
    const char* q = "0.13182590420533";
    std::string script = "idle 5\nkey space\n" + menu(1) + dialog(36 + 36 * 3);  // 1024*768
    const int tops[] = {180, 216, 252, 288};
    const char* typed[] = {p, q, "2000", "5e9"};
    for (int i = 0; i < 4; ++i) script += menu(7) + dialog(tops[i]) + "type " + typed[i] + "\nkey enter\n";
    script += menu(0) + "idle 30\nkey space\n" + menu(6) + "type \\inside\nkey enter\n";
    script += menu(11) + "idle 30\nkey y\nwait 1000000\n";
    dir.write("save.txt", script);
    const auto explorer =
        vx::testing::run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "save.txt"}});
    ASSERT_EQ(explorer.status, 0) << explorer.err;
    const std::string saved = read_whole(dir.path / "inside.pcx");
    ASSERT_GT(saved.size(), 1000U);
    render_ok(dir.path, {"--p", p, "--q", q, "--iter", "2000", "--zoom", "5e9", "--size", "1024x768", "-o", "r.pcx"});
    EXPECT_TRUE(read_whole(dir.path / "r.pcx") == saved);

    // 48x36 switches at zoom (4 / 35) / 1e-12 = 1.143e11; at 1e16 doubles would be far off.
    for (const char* zoom : {"1.14e11", "1.15e11", "1e16"}) {
        SCOPED_TRACE(zoom);
        const View v = testing::make_view(1, spiral_p, spiral_q, zoom, 3000, 48, 36);
        render_ok(dir.path, {"--p", spiral_p, "--q", spiral_q, "--iter", "3000", "--zoom", zoom, "--size", "48x36",
                             "-o", "s.pcx"});
        int width = 0, height = 0;
        const auto picture = pcx_indexes(dir.path / "s.pcx", width, height);
        ASSERT_EQ(width, 48);
        ASSERT_EQ(height, 36);
        if (!needs_deep(v)) {
            // The explorer's renderer on the nearest doubles.
            std::vector<std::uint8_t> doubles(48 * 36);
            ASSERT_TRUE(engine::render_frame_indexes(double_view(v), 48, 36, doubles.data(), 48));
            doubles[35 * 48 - 1] = doubles[36 * 48 - 1];
            EXPECT_TRUE(picture == doubles);
        }
        expect_agrees(picture, v, 15);
    }
}

// A centre of three thousand digits at zoom 1e1000 and a location file that keeps
// every digit: written back exactly as read, and the same picture again from it.
TEST(DeepRender, ThousandsOfDigitsAtZoom1e1000AndALocationThatKeepsThem) {
    ProgramDir dir;
    // c = i moved by 1e-1001: still the Misiurewicz point to the picture's eye.
    const std::string p = "0." + std::string(1000, '0') + "1" + std::string(1999, '0') + "3";
    const std::string q = "1.0";
    render_ok(dir.path, {"--p", p, "--q", q, "--zoom", "1e1000", "--iter", "4000", "--size", "32x24", "-o", "a.pcx",
                         "--save-location", "deep.toml"});
    const std::string location = read_whole(dir.path / "deep.toml");
    EXPECT_NE(location.find("p = '" + p + "'\n"), std::string::npos) << location.substr(0, 200);
    EXPECT_NE(location.find("zoom = '1e1000'\n"), std::string::npos) << location;
    EXPECT_NE(location.find("q = 1.0\n"), std::string::npos) << location;
    render_ok(dir.path, {"--location", "deep.toml", "--size", "32x24", "-o", "b.pcx", "--save-location", "again.toml"});
    EXPECT_TRUE(read_whole(dir.path / "a.pcx") == read_whole(dir.path / "b.pcx"));
    EXPECT_EQ(read_whole(dir.path / "again.toml"), location);
    // A PNG keeps the same text, and the picture comes back from it.
    render_ok(dir.path, {"--location", "deep.toml", "--size", "32x24", "-o", "c.png"});
    render_ok(dir.path, {"--from", "c.png", "--size", "32x24", "-o", "d.pcx"});
    EXPECT_TRUE(read_whole(dir.path / "a.pcx") == read_whole(dir.path / "d.pcx"));

    int width = 0, height = 0;
    const auto picture = pcx_indexes(dir.path / "a.pcx", width, height);
    ASSERT_EQ(width, 32);
    expect_agrees(picture, testing::make_view(1, p, q, "1e1000", 4000, 32, 24), 10);

    // Written by hand without quotes, the long numbers read the same.
    dir.write("bare.toml", "p = " + p + "  # three thousand digits\nq = 1.0\nzoom = 1e1000\niter = 4000\n");
    render_ok(dir.path, {"--location", "bare.toml", "--size", "32x24", "-o", "e.pcx"});
    EXPECT_TRUE(read_whole(dir.path / "a.pcx") == read_whole(dir.path / "e.pcx"));
}

TEST(DeepRender, Z4AndFunPastTheDoublesAgreeWithDirectIteration) {
    struct Case {
        const char* formula;
        int number;
        const char* p;
        const char* q;
    } cases[] = {
        {"Mandelbrot z4", 3, "-1.2599210498948731647672106072782283505702514647015079800819751121552996765139595", "0"},
        {"Mandelbrot fun", 4, "-1.99999999999999999999", "1e-20"},
    };
    ProgramDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        render_ok(dir.path, {"--formula", c.formula, "--p", c.p, "--q", c.q, "--zoom", "1e20", "--iter", "3000",
                             "--size", "48x36", "-o", "f.pcx"});
        int width = 0, height = 0;
        expect_agrees(pcx_indexes(dir.path / "f.pcx", width, height),
                      testing::make_view(c.number, c.p, c.q, "1e20", 3000, 48, 36), 8);
    }
}

// A zoom from 1 to 1e100 is one animation; split in two it gives the same frames, and
// its last frame is the end set's picture.
TEST(DeepRender, AnAnimationFromZoomOneTo1e100InRanges) {
    ProgramDir dir;
    // Towards the Misiurewicz point i, which shows its spiral at every depth.
    const char* p = "0";
    const char* q = "1";
    dir.write("zoom.toml", std::string("formula = \"Mandelbrot\"\nframes = 10\n[start]\np = ") + p + "\nq = " + q +
                               "\nzoom = 1\niter = 200\n[end]\np = " + p + "\nq = " + q +
                               "\nzoom = 1e100\niter = 3000\n");
    fs::create_directories(dir.path / "one");
    fs::create_directories(dir.path / "split");
    render_ok(dir.path, {"--animation", "zoom.toml", "--size", "48x36", "-o", "one/f%02d.pcx"});
    render_ok(dir.path, {"--animation", "zoom.toml", "--size", "48x36", "--frames", "6-10", "-o", "split/f%02d.pcx"});
    render_ok(dir.path, {"--animation", "zoom.toml", "--size", "48x36", "--frames", "1-5", "-o", "split/f%02d.pcx"});
    std::set<std::string> distinct;
    for (int k = 1; k <= 10; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.pcx", k);
        const std::string frame = read_whole(dir.path / "one" / name);
        ASSERT_GT(frame.size(), 100U) << name;
        EXPECT_TRUE(frame == read_whole(dir.path / "split" / name)) << name;
        distinct.insert(frame);
    }
    EXPECT_EQ(distinct.size(), 10U);
    int width = 0, height = 0;
    expect_agrees(pcx_indexes(dir.path / "one" / "f10.pcx", width, height),
                  testing::make_view(1, p, q, "1e100", 3000, 48, 36), 15);
    // Frame 1 (zoom 10^10) lies inside the double range: the explorer's renderer on the
    // explorer's frame values.
    Animation a;
    a.start = {Decimal::from_double(0), Decimal::from_double(1), Decimal::from_double(1), 200, 1};
    a.end = a.start;
    a.end.iter = 3000;
    std::string error;
    ASSERT_TRUE(parse_zoom("1e100", "zoom", a.end.zoom, error));
    a.frames = 10;
    const FrameValues first = frame_values(a, 1, 48, 36, false);
    ASSERT_TRUE(first.exact_double);
    char iter[32];
    std::snprintf(iter, sizeof iter, "%.17g", first.view.iter);
    render_ok(dir.path, {"--p", first.view.p.text(), "--q", first.view.q.text(), "--zoom", first.view.zoom.text(),
                         "--iter", iter, "--size", "48x36", "-o", "first.pcx"});
    EXPECT_TRUE(read_whole(dir.path / "one" / "f01.pcx") == read_whole(dir.path / "first.pcx"));
}

TEST(DeepRender, BadDeepInputSaysWhatInOneLineWithStatusTwoAndWritesNothing) {
    const std::string many_digits = "0." + std::string(6000, '1');
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--zoom", "1e2001"}, "--zoom 1e2001 is past the deepest zoom, 1e2000"},
        {{"--zoom", "1e-400"}, "--zoom 1e-400 is below the smallest zoom, 1e-300"},
        {{"--zoom", "-1e500"}, "must be above 0"},
        {{"--zoom", "1e1000x"}, "is not a number"},
        {{"--p", many_digits}, "has 6001 digits, more than 5000"},
        {{"--q", "1e400"}, "is too large (the limit is 1e300)"},
        {{"--formula", "Mandelbrot zX", "--zoom", "1e20"}, "\"Mandelbrot zX\" has no deep zoom"},
        {{"--formula", "5", "--zoom", "1e400"}, "\"Mandelbrot cos\" has no deep zoom"},
        {{"--location", "digits.toml"}, "digits.toml:2: p "},
        {{"--location", "word.toml"}, "word.toml:1: zoom deep is not a number"},
        {{"--location", "deep.toml"}, "deep.toml:3: zoom "},
        {{"--animation", "cos.toml", "-o", "f%d.pcx"}, "\"Mandelbrot cos\" has no deep zoom"},
    };
    ProgramDir dir;
    dir.write("digits.toml", "q = 0\np = " + many_digits + "\n");
    dir.write("word.toml", "zoom = \"deep\"\n");
    dir.write("deep.toml", "p = 0\nq = 1\nzoom = 1e3000\n");
    dir.write("cos.toml", "formula = \"Mandelbrot cos\"\nframes = 5\n[end]\nzoom = 1e30\n");
    for (auto c : cases) {
        if (c.args.size() < 4 || c.args[2] != "-o") {
            c.args.push_back("-o");
            c.args.push_back("o.png");
        }
        const auto result = render(dir.path, c.args);
        const std::string line = c.args[0] + " " + c.args[1].substr(0, 30);
        EXPECT_EQ(result.status, 2) << line << ": " << result.err;
        EXPECT_EQ(result.err.rfind("vorbelix-render: ", 0), 0U) << line << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << line << ": " << result.err.substr(0, 300);
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << line;
        EXPECT_LT(result.err.size(), 300U) << line;
        EXPECT_FALSE(fs::exists(dir.path / "o.png")) << line;
        EXPECT_FALSE(fs::exists(dir.path / "f1.pcx")) << line;
    }
}

}  // namespace
}  // namespace vx::deep
