// The command line and the settings, through the built program.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vx::testing {
namespace {

// Replaces any earlier content of `path`; the file is closed when the statement ends, ready for
// the program started next.
void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(CommandLine, ExitStatusesOfTheOneShotWords) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"bezier"}, 0},  // headless with no script: ends at its first wait
        {{"cd"}, 0},
        {{"cd", "pause"}, 0},
        {{"cd", "PLAY"}, 0},
    };
    // A mismatch is recorded without ending the loop, so one run reports on all the words.
    for (const auto& c : cases) {
        const auto result = run_program(dir.path, c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, MalformedSettingsAreRefusedBeforeStartWithStatus2) {
    TempDir dir;
    // missing.txt is deliberately not written: its case needs a script path that leads to no file.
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
        // The message is looked for as a part of the error output, so text around it doesn't
        // matter; for the last two cases the name of the variable is enough.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(CommandLine, WindowWithoutADisplayEndsWithAClearMessage) {
    TempDir dir;
    // SDL_VIDEODRIVER holds SDL to its X11 driver, so it can't fall back on another one that would
    // open without a display.
    const auto result = run_program(
        dir.path, {"bezier"},
        {{"VORBELIX_VIDEO", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vx::testing
