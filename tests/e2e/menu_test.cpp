// Whole sessions with the built program: title picture, menu, pictures, saving, Quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_dir.h"
#include "support/run_program.h"

namespace vx::testing {
namespace {

constexpr const char* machine = "vga=16 mouse=3 cpu=586 mem=1024 xms=30000 handles=32";

// A click on main-menu button n, after the menu has settled.
std::string menu(int n) { return "idle 30\nclick 80 " + std::to_string(36 * n + 17) + "\n"; }

TEST(MenuSession, QuitAskedNoThenYes) {
    ProgramDir dir;
    dir.write("quit.txt", "idle 5\nkey space\n" + menu(11) + "idle 30\nshot asked.pcx\nkey n\n" + menu(11) +
                              "idle 30\nkey y\nwait 1000000\n");
    const auto result = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "quit.txt"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "asked.pcx"));
}

TEST(MenuSession, RenderZoomSaveAndQuit) {
    ProgramDir dir;
    dir.write("session.txt", "idle 5\nkey space\n" + menu(0) + "idle 30\nclick 320 240\nidle 30\nshot second.pcx\nkey space\n" +
                                 menu(6) + "type \\mine\nkey enter\n" + menu(11) + "idle 30\nkey y\nwait 1000000\n");
    const auto result = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "session.txt"}});
    EXPECT_EQ(result.status, 0);
    // The saved picture is the second one, as it was on the screen.
    EXPECT_EQ(read_whole(dir.path / "mine.pcx"), read_whole(dir.path / "second.pcx"));
    EXPECT_GT(std::filesystem::file_size(dir.path / "mine.pcx"), 1000U);
}

TEST(MenuSession, TheEndOfTheScriptClosesTheWindowLikeQuit) {
    ProgramDir dir;
    dir.write("short.txt", "idle 5\nkey space\nidle 30\n");
    const auto result = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "short.txt"}});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace vx::testing
