// Whole sessions with the built program: title picture, menu, pictures, saving, Quit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/view_record.h"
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
    // The saved picture is the second one, as it was on the screen; only its header's
    // spare bytes differ: they hold the view it was computed from, the clicked zoom.
    std::string saved = read_whole(dir.path / "mine.pcx");
    const std::string shown = read_whole(dir.path / "second.pcx");
    ASSERT_EQ(saved.size(), shown.size());
    EXPECT_GT(saved.size(), 1000U);
    const auto view = platform::view_record_of_pcx(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->formula, 1);
    EXPECT_EQ(view->zoom, 2.0);
    EXPECT_EQ(view->iter, 50.0 * 1.2);
    EXPECT_EQ(shown.substr(platform::view_record_offset, platform::view_record_size),
              std::string(platform::view_record_size, '\0'));
    saved.replace(platform::view_record_offset, platform::view_record_size, platform::view_record_size, '\0');
    EXPECT_EQ(saved, shown);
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
