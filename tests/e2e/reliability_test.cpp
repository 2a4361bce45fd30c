// Nothing lost: runs stopped by Escape, by a full disk or by killing the program leave only
// whole pictures; a long session keeps its memory flat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "kit/kit.h"
#include "support/left_by_killed_run.h"
#include "support/normal_user.h"
#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

bool decodes(const fs::path& picture) {
    std::FILE* file = std::fopen(picture.c_str(), "rb");
    if (file == nullptr) return false;
    kit::PcxInfo info;
    kit::PaletteData palette{};
    const bool ok = kit::read_pcx(file, info, palette, {});
    std::fclose(file);
    return ok;
}

// Every picture in `folder` (files not starting with a dot) decodes; returns how many.
int whole_pictures(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') continue;  // a temporary file a kill left behind, never a picture's name
        EXPECT_TRUE(decodes(entry.path())) << name;
        ++count;
    }
    return count;
}

bool holds_a_named_file(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.') return true;
    return false;
}

long resident_kb(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

TEST(Reliability, KilledRenderRunsLeaveOnlyWholeFrames) {
    std::mt19937 random(1996);  // the same moments on every run
    for (const int signal : {SIGTERM, SIGKILL, SIGKILL, SIGTERM}) {
        ProgramDir dir;
        fs::create_directory(dir.path / "frames");
        dir.write("run.txt", "idle 5\nkey space\n" + menu(1) + dialog(144) + animation(2) + "type 300\nkey enter\n" +
                                 animation(3) + "type frames\\f\nkey enter\n" + animation(5) + "wait 100000000\n");
        const pid_t pid =
            start_program(dir.path, {}, {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}}});
        // Wait for the first frame under its own name (its temporary file comes first), then
        // kill at a moment of the run.
        for (int i = 0; i < 2000 && !holds_a_named_file(dir.path / "frames"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // (300 frames at 1024*768 take a quarter of a second on a fast machine.)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(0, 100)(random)));
        kill(pid, signal);
        const auto result = finish_program(pid, dir.path);
        EXPECT_EQ(result.status, signal == SIGKILL ? -1 : 128 + signal);
        const int frames = whole_pictures(dir.path / "frames");
        EXPECT_GE(frames, 1);
        EXPECT_LT(frames, 300);  // killed during the run
        if (signal != SIGKILL) continue;
        // A kill outright may leave the hidden temporary file of the frame being written
        // (one is added here, as of a kill in the last frame): the same run again writes
        // every frame and leaves none of them.
        dir.write("frames/" + left_by_killed_run("f300.pcx"), "half a frame");
        dir.write("again.txt", "idle 5\nkey space\n" + menu(1) + dialog(144) + animation(2) + "type 300\nkey enter\n" +
                                   animation(3) + "type frames\\f\nkey enter\n" + animation(5) + "idle 30\n");
        const auto again = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "again.txt"}});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(whole_pictures(dir.path / "frames"), 300);
        for (const auto& entry : fs::directory_iterator(dir.path / "frames"))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "left: " << entry.path().filename();
    }
}

// Whether the screenshot shows `text` in the menu's colours at (x, y): drawn again over it, nothing changes.
bool shot_shows(const fs::path& shot, const std::string& text, int x, int y) {
    using namespace vx::kit;
    using namespace vx::host;
    RES800();
    std::FILE* file = std::fopen(shot.c_str(), "rb");
    if (file == nullptr) return false;
    PcxInfo info;
    PaletteData palette{};
    const bool read = read_pcx(file, info, palette, [](int row, std::span<const std::uint8_t> pixels) {
        for (std::size_t i = 0; i < pixels.size(); ++i) DRWPOINT(SET, pixels[i], static_cast<int>(i), row);
    });
    std::fclose(file);
    if (!read) return false;
    std::vector<int> before;
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 8 * static_cast<int>(text.size()); ++i) before.push_back(GETPOINT(x + i, y + j));
    DRWSTRING(SET, 255, 235, text.c_str(), x, y);
    std::size_t k = 0;
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 8 * static_cast<int>(text.size()); ++i)
            if (GETPOINT(x + i, y + j) != before[k++]) return false;
    return true;
}

TEST(Reliability, AFullDiskReportsTheErrorAndLeavesTheOldPicture) {
    ProgramDir dir;
    const std::string old_picture = "an earlier picture, left as it was";
    dir.write("pic.pcx", old_picture);
    // A detailed 1024*768 picture needs some 160 KB; the disk has room for 100 KB (enough for
    // the screenshot of the menu).
    dir.write("save.txt",
              "idle 5\nkey space\n" + menu(1) + dialog(144) + menu(7) + dialog(360) +
                  "type -0.7436\nkey enter\ntype 0.1318\nkey enter\ntype 400\nkey enter\ntype 60\nkey enter\n"
                  "type 1\nkey enter\n" +
                  menu(0) + "idle 30\nkey space\n" + menu(6) + "type pic\nkey enter\nidle 30\nshot status.pcx\n" +
                  menu(11) + "idle 30\nkey y\nwait 1000000\n");
    const auto result =
        run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "save.txt"}}, 100 * 1024);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(read_whole(dir.path / "pic.pcx") == old_picture);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind(".pic.pcx", 0), 0U) << "a temporary file was left";
    EXPECT_TRUE(shot_shows(dir.path / "status.pcx", "Error while saving picture! (I/O error)", 10, 582));
}

mode_t mode_of(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// As an ordinary user (root may write any file): a picture the user may not write is not
// replaced, as a shell's write to it would be refused; one that may be written keeps its mode.
TEST(Reliability, AProtectedPictureIsNotOverwritten) {
    ProgramDir dir;
    const std::string old_picture = "an earlier picture, left as it was";
    fs::create_directory(dir.path / "frames");
    dir.write("pic.pcx", old_picture);
    dir.write("own.pcx", old_picture);
    dir.write("frames/f01.pcx", old_picture);
    dir.write("save.txt", "idle 5\nkey space\n" + menu(1) + dialog(36) + menu(0) + "idle 30\nkey space\n" + menu(6) +
                              "type pic\nkey enter\nidle 30\nshot pic_status.pcx\n" + menu(6) +
                              "type own\nkey enter\nidle 30\nshot own_status.pcx\n" + animation(3) +
                              "type frames\\f\nkey enter\n" + animation(5) + "idle 30\nshot run_status.pcx\n" +
                              menu(11) + "idle 30\nkey y\nwait 1000000\n");
    hand_to_normal_user(dir.path);
    ASSERT_EQ(::chmod((dir.path / "pic.pcx").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((dir.path / "own.pcx").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((dir.path / "frames" / "f01.pcx").c_str(), 0444), 0);
    ProgramOptions options{{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "save.txt"}}};
    options.as_normal_user = true;
    const auto result = finish_program(start_program(dir.path, {}, options), dir.path);
    EXPECT_EQ(result.status, 0) << result.err;
    struct Case {
        const char* picture;
        const char* status_shot;
        const char* message;
        bool replaced;
        mode_t mode;
    } cases[] = {
        {"pic.pcx", "pic_status.pcx", "Error while saving picture! (I/O error)", false, 0444},
        {"own.pcx", "own_status.pcx", "Picture saved!", true, 0640},
        // The run stops at its first frame, as at any frame that cannot be written.
        {"frames/f01.pcx", "run_status.pcx", "Error while saving picture! (I/O error)", false, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(read_whole(dir.path / c.picture) == old_picture, !c.replaced);
        if (c.replaced) {
            EXPECT_TRUE(decodes(dir.path / c.picture));
        }
        EXPECT_EQ(mode_of(dir.path / c.picture), c.mode);
        EXPECT_TRUE(shot_shows(dir.path / c.status_shot, c.message, 10, 582));
    }
    EXPECT_FALSE(fs::exists(dir.path / "frames" / "f02.pcx"));
    for (const fs::path& folder : {dir.path, dir.path / "frames"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == ".stdout" || name == ".stderr" || name[0] != '.')
                << "a temporary file was left: " << name;
        }
}

TEST(Reliability, EscapeAndWriteFailuresEndRunsWithWholeFrames) {
    ProgramDir dir;
    fs::create_directory(dir.path / "frames");
    dir.write("esc.txt", "idle 5\nkey space\n" + animation(2) + "type 200\nkey enter\n" + animation(3) +
                             "type frames\\e\nkey enter\n" + animation(5) + "wait 2000\nkey esc\nidle 30\nkey space\n" +
                             menu(11) + "idle 30\nkey y\nwait 1000000\n");
    auto result = run_program(dir.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "esc.txt"}});
    EXPECT_EQ(result.status, 0);
    const int frames = whole_pictures(dir.path / "frames");
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 200);
    // The disk fills during a run: the run stops at the frame that does not fit, the earlier ones stay.
    ProgramDir full;
    full.write("full.txt", "idle 5\nkey space\n" + animation(3) + "type f\nkey enter\n" + animation(5) + "idle 30\n" +
                               menu(11) + "idle 30\nkey y\nwait 1000000\n");
    result = run_program(full.path, {}, {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "full.txt"}}, 1);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(full.path / "f01.pcx"));
}

TEST(Reliability, ALongSessionKeepsItsMemoryFlat) {
    ProgramDir dir;
    std::string session = "idle 5\nkey space\n";
    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        session += menu(1) + dialog(36);  // 320*200 keeps the rounds quick
        session +=
            menu(0) + "idle 30\nclick 160 100\nidle 30\nkey f\nwait 20\nkey f\nkey space\n";  // render, zoom, cycle
        session += menu(2) + dialog(72 + 36 * (round % 5));                                   // a formula
        session += menu(4) + dialog(36 * (round % 10));                                       // a palette
        session += menu(7) + dialog(396) + "idle 30\nkey y\n";                                // reset all
        session += menu(9) + "idle 30\nclick 700 580\n";                    // beside the configuration dialog
        session += menu(3);                                                 // precalc
        session += menu(6) + "type soak\nkey enter\n";                      // save
        session += menu(8) + "idle 30\nkey space\n";                        // switch screen
        session += menu(5) + "idle 30\nclick 700 580\n";                    // beside the animation menu
        if (round % 10 == 0) session += menu(10) + "idle 30\nclick 5 5\n";  // about
        session += "idle 30\nshot .round.pcx\n";
    }
    session += menu(11) + "idle 30\nkey y\nwait 1000000\n";
    dir.write("soak.txt", session);
    const auto start = std::chrono::steady_clock::now();
    // A small quarantine, so that freed memory the address checker holds back does not look like growth.
    const pid_t pid = start_program(
        dir.path, {},
        {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "soak.txt"}, {"ASAN_OPTIONS", "quarantine_size_mb=16"}}});
    std::vector<long> samples;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        const long kb = resident_kb(pid);
        if (kb > 0) samples.push_back(kb);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GT(samples.size(), 20U);
    // The first third of the run holds its first hundred rounds.
    const long after_first_hundred = samples[samples.size() / 3];
    long peak_later = 0;
    for (std::size_t i = samples.size() / 3; i < samples.size(); ++i) peak_later = std::max(peak_later, samples[i]);
    std::printf("soak: %d rounds in %.1f s; resident memory after round ~100: %ld KB, highest after it: %ld KB\n",
                rounds, seconds, after_first_hundred, peak_later);
    EXPECT_LT(peak_later, after_first_hundred + after_first_hundred / 10 + 8192);
    EXPECT_TRUE(decodes(dir.path / "soak.pcx"));
}

}  // namespace
}  // namespace vx::testing
