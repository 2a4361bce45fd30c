// The "bezier" demo and the command line, through the built program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "platform/pcx.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

using namespace vx::platform;

// Tallies how many pixels carry each palette index, while read_pcx fills `info` and `palette` for
// the caller. Only indexes that occur get a key, so size() is the number of distinct colours used.
// A file that can't be opened and one that can't be decoded both give an empty map, which a
// caller's check on the size catches.
std::map<int, int> colour_counts(const std::filesystem::path& picture, PcxInfo& info, PaletteData& palette) {
    std::map<int, int> counts;
    std::FILE* file = std::fopen(picture.c_str(), "rb");
    if (file == nullptr) return counts;
    const bool ok = read_pcx(file, info, palette, [&](int, std::span<const std::uint8_t> row) {
        for (const auto pixel : row) ++counts[pixel];
    });
    std::fclose(file);
    // Rows reach the callback before the outcome of the whole read is known, so a partial tally is
    // dropped here.
    if (!ok) counts.clear();
    return counts;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the text is
// on disk before a program is started to read it.
void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(BezierDemo, DrawsTheCurveInEntry15OnBlackAndExits0) {
    TempDir dir;
    write(dir.path / "demo.txt", "wait 20\nshot early.pcx\nwait 100\nshot late.pcx\n");
    const auto result = run_program(dir.path, {"bezier"}, {{"VORBELIX_SCRIPT", "demo.txt"}});
    EXPECT_EQ(result.status, 0) << result.err;
    PcxInfo info;
    PaletteData palette{};
    const auto early = colour_counts(dir.path / "early.pcx", info, palette);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    // Must stop the test on failure, because at(15) below throws when that index is missing. Two
    // keys mean that one index besides 15 fills the rest of the picture.
    ASSERT_EQ(early.size(), 2U);
    EXPECT_GT(early.at(15), 300);  // one curve, no trail of earlier ones
    EXPECT_LT(early.at(15), 2000);
    EXPECT_EQ(palette[15], (RGB{252, 252, 252}));
    EXPECT_EQ(palette[0], (RGB{0, 0, 0}));
    // Overwrites `info` and `palette`, so the checks on the early picture's size and colours have
    // to come before this.
    const auto late = colour_counts(dir.path / "late.pcx", info, palette);
    ASSERT_EQ(late.size(), 2U);
    // Whole files are compared because a moved curve could still cover the same number of pixels.
    EXPECT_NE(read_whole(dir.path / "early.pcx"), read_whole(dir.path / "late.pcx"));  // it moved
}

TEST(BezierDemo, AKeyEndsItWithoutBeingRead) {
    TempDir dir;
    write(dir.path / "key.txt", "wait 5\nkey q\n");
    const auto result = run_program(dir.path, {"bezier"}, {{"VORBELIX_SCRIPT", "key.txt"}});
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST(CommandLine, ExitStatusesOfTheOneShotWords) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"bezier"}, 0},         // headless with no script: ends at its first wait
        {{"cd"}, 0},
        {{"cd", "pause"}, 0},
        {{"cd", "PLAY"}, 0},
    };
    for (const auto& c : cases) {
        const auto result = run_program(dir.path, c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, MalformedSettingsAreRefusedBeforeStartWithStatus2) {
    TempDir dir;
    write(dir.path / "bad.txt", "wait 1\n\nfly away\n");
    struct Case {
        std::pair<std::string, std::string> setting;
        std::string message;
    } cases[] = {
        {{"VORBELIX_SCRIPT", "bad.txt"}, "line 3: unknown step 'fly'"},
        {{"VORBELIX_SCRIPT", "missing.txt"}, "cannot read the input script missing.txt"},
        {{"VORBELIX_MACHINE", "cpu=fast"}, "VORBELIX_MACHINE"},
        {{"VORBELIX_VIDEO", "tv"}, "VORBELIX_VIDEO"},
    };
    for (const auto& c : cases) {
        const auto result = run_program(dir.path, {"bezier"}, {c.setting});
        EXPECT_EQ(result.status, 2) << c.setting.first;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(CommandLine, WindowWithoutADisplayEndsWithAClearMessage) {
    TempDir dir;
    const auto result = run_program(dir.path, {"bezier"}, {{"VORBELIX_VIDEO", "window"}, {"DISPLAY", ""},
                                                           {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
    // The setting itself is well formed, so this is status 1 and not the 2 of a refused setting.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vx::testing
