// The animation menu through input scripts: its buttons, the frames prompt, the preview
// run and the render run that writes one picture per frame.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anim/animation_menu.h"
#include "anim/animation_model.h"
#include "engine/colouring.h"
#include "engine/formulas.h"
#include "engine/image_params.h"
#include "engine/passes.h"
#include "engine/renderer.h"
#include "engine/timing.h"
#include "host/atomic_file.h"
#include "kit/display.h"
#include "kit/kit.h"
#include "support/menu_fixture.h"
#include "support/watched_backend.h"
#include "ui/keep_in_view.h"

namespace vx::testing {
namespace {

using namespace vx::anim;
using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::screens;

class AnimationMenuTest : public MenuTest {
protected:
    TempDir dir;
    // Opens the animation menu and clicks its button n (0..5).
    static std::string animation_button(int n) {
        return menu_click(BUTTON_ANIMATION) + "idle 30\nclick 240 " + std::to_string(180 + 36 * n + 17) + "\n";
    }
    // A quick animation: few iterations, the smallest resolution.
    void small_animation(unsigned long frames) {
        NRFRAMES = frames;
        ITERANIMSTART = 20;
        ITERANIMSTOP = 30;
        RESO.assign("320*200 ");
    }
};

TEST_F(AnimationMenuTest, SetStartAndEndTakeTheCurrentImage) {
    P = 0.3;
    Q = -0.2;
    ITER = 99;
    ZOOM = 5;
    G = 2;
    run_menu(animation_button(0) + "idle 30\n");
    EXPECT_EQ(PANIMSTART, 0.3);
    EXPECT_EQ(ZOOMANIMSTART, 5);
    EXPECT_EQ(PANIMSTOP, -1.626665);
    run_menu(animation_button(1) + "idle 30\n");
    EXPECT_EQ(QANIMSTOP, -0.2);
    EXPECT_EQ(ITERANIMSTOP, 99);
    EXPECT_EQ(GANIMSTOP, 2);
    EXPECT_TRUE(shows("99", 590, 170));  // the panel shows the end frame
}

TEST_F(AnimationMenuTest, FramesPrompt) {
    struct Case {
        const char* keys;
        unsigned long frames;
        const char* message;
    } cases[] = {
        {"type 120\nkey enter\n", 120, ""},
        {"type 0\nkey enter\n", 25, "Input aborted! Value not changed"},
        {"type -3\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type 70000\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type abc\nkey enter\n", 25, "Input aborted! Value not changed"},
        {"type 12\nkey esc\n", 25, "Input aborted! Value not changed"},
        {"type 1234567890123456789999\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        // 2^32 and more, and their negatives, do not wrap round to small counts.
        {"type 4294967306\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type 4294967296\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type 4294967295\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type -4294967295\nkey enter\n", 25, "Illegal Value! Valid range is 1 to 65535"},
        {"type 65535\nkey enter\n", 65535, ""},
        {"key backspace\ntype 40\nkey enter\n", 40, ""},
    };
    for (const auto& c : cases) {
        NRFRAMES = 25;
        run_menu(animation_button(2) + c.keys + "idle 30\n");
        EXPECT_EQ(NRFRAMES, c.frames) << c.keys;
        EXPECT_TRUE(status_shows(c.message)) << c.keys;
    }
}

TEST_F(AnimationMenuTest, BaseNameIsLocatedOnEveryClick) {
    run_menu(animation_button(3) + "type C:\\ANIM\\FRAME\nkey enter\nidle 30\n");
    EXPECT_EQ(FNAMECNT, 13);
    EXPECT_EQ(PATH, 8);
    // Also a click beside the six buttons, which then acts on the main screen.
    FILEE.assign("ab\\cd ");
    run_menu(menu_click(BUTTON_ANIMATION) + "idle 30\nclick 80 17\nidle 30\nkey space\nidle 30\n");
    EXPECT_EQ(FNAMECNT, 5);
    EXPECT_EQ(PATH, 3);
    EXPECT_NE(HANDLE, 0);  // Start ran
}

TEST_F(AnimationMenuTest, PrecalcPreviewsEveryFrameAndEstimatesTheRun) {
    small_animation(4);
    // Each frame stays a twelfth of a second, the last a second, longer while timing:
    // at most 3.75 s of idle polls.
    run_menu(animation_button(4) + "wait 4000\nidle 30\n");
    EXPECT_EQ(STEP, 5);
    EXPECT_EQ(ITER, ITERANIMSTOP);  // the last frame previewed
    EXPECT_NEAR(ZOOM, ZOOMANIMSTOP, 1e-9);
    EXPECT_GT(TEMP_TIME7, 0.0);
    EXPECT_NEAR(ELAPSED_TIME3, TEMP_TIME7 * 60, 1e-9);
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_TRUE(status_shows(""));
    // With one frame the end set is previewed once.
    small_animation(1);
    run_menu(animation_button(4) + "wait 4000\nidle 30\n");
    EXPECT_EQ(STEP, 2);
    EXPECT_EQ(P, PANIMSTOP);
}

// The run's estimate is made of all its frames: four frames alike take longer than one,
// and at most four times as long (frames computed side by side may take less). The
// probes' pieces are held and the timer paced, so a frame is always estimated alike.
TEST_F(AnimationMenuTest, TheRunsEstimateIsMadeOfAllItsFrames) {
    HeldProbes held_probes;
    PacedTimer timer(1000000);
    view_the_neck(2000);
    RESO.assign("320*200 ");
    set_start();
    set_end();
    double one = 0.0;
    for (const unsigned long frames : {1UL, 4UL}) {
        NRFRAMES = frames;
        run_menu(animation_button(4) + "wait 5000\nidle 30\n");
        EXPECT_EQ(STEP, frames + 1);
        if (frames == 1) one = TEMP_TIME7;
    }
    EXPECT_GT(one, 0.0);
    EXPECT_GT(TEMP_TIME7, 1.5 * one);
    EXPECT_LE(TEMP_TIME7, 4 * one * (1 + 1e-9));
}

// The rows drawn over the "Current Image" panel for each frame previewed show P and Q with
// all 17 decimals, sign and all.
TEST_F(AnimationMenuTest, PreviewRowsShowEveryDecimal) {
    for (const double value : {-1.626665, 1.9999999999, -0.5}) {
        P = value;
        Q = -value;
        current_image_rows("%.17f");
        for (const auto& [shown, y] : {std::pair{P, 348}, std::pair{Q, 363}}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.17f", shown);
            EXPECT_TRUE(shows(text, 590, y)) << text;
        }
    }
}

// The run plays like a little film: every frame stays a twelfth of a second, the last a
// second; that time is not part of the estimate.
TEST_F(AnimationMenuTest, APreviewRunIsSeenFrameByFrame) {
    small_animation(4);
    const std::int64_t before = now_us();
    run_menu(animation_button(4) + "wait 4000\nidle 30\n");
    EXPECT_EQ(STEP, 5);
    EXPECT_GE(now_us() - before, 3 * 1000000 / 12 + ui::PREVIEW_SHOWN_US);
    EXPECT_LT(ELAPSED_TIME3, 5.0);  // a few milliseconds of work, times 13.333
    EXPECT_EQ(TEMP_TIME8, 0);
}

// Where a person watches, every frame of a run with slow pieces is held while its probe
// times them, a frame up to a quarter of a second and the last one as a single preview,
// up to its limit: the round of the menu that ran the Precalc click takes that long. The
// probe's pieces are held, so it is still timing then on any machine.
TEST_F(AnimationMenuTest, EveryFrameOfARunIsHeldWhileTimingUpToItsLimit) {
    HeldProbes held_probes;
    slow_picture();
    set_start();
    set_end();
    NRFRAMES = 2;
    use_backend(std::make_unique<WatchedBackend>());
    script(animation_button(4) + "wait 4000\nidle 30\n");
    std::int64_t took = 0;
    try {
        RITA_MAIN_FRACTAL();
        VIDEOON();
        while (true) {
            const std::int64_t start = now_us();
            main_menu_round();
            if (D.time != 0 && took == 0) took = now_us() - start;
        }
    } catch (const ScriptOver&) {
    }
    EXPECT_EQ(STEP, 3);
    constexpr std::int64_t holds = 1000000 / 4 + ui::PREVIEW_TIMED_US;
    EXPECT_GE(took, holds);
    EXPECT_LT(took, holds + 200000);  // and the dialog's polls
}

TEST_F(AnimationMenuTest, EscapeStopsThePreviewRun) {
    small_animation(50);
    run_menu(animation_button(4) + "wait 40\nkey esc\nidle 30\n");
    EXPECT_TRUE(status_shows("Preview aborted"));
    EXPECT_LT(STEP, 50);
}

// Every file of `folder` (hidden ones too): its name, a line break and its bytes, sorted.
std::vector<std::string> folder_contents(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        std::string bytes;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
        files.push_back(entry.path().filename().string() + "\n" + bytes);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The colour the reference formula gives pixel (x, y) of a frame rendered with the current values.
int reference_colour(int x, int y, int maxx, int maxy) {
    const double rangex = 1 / ZOOM * 5.4, rangey = 1 / ZOOM * 4.0;
    for (const auto& pass : plan_passes(P, Q, rangex, rangey, maxx, maxy)) {
        if (pass.first_column != x % 2 || pass.first_row != y % 2) continue;
        Orbit orbit;
        calc_point(fractal_type(), pass.columns[x / 2], pass.rows[y / 2], ITER, G, orbit);
        return colour_index(orbit.K);
    }
    return -1;
}

TEST_F(AnimationMenuTest, RenderRunWritesEveryFrame) {
    small_animation(25);
    FILEE.assign("anim\\FRAME                                        ");
    std::filesystem::create_directory(dir.path / "anim");
    run_menu(animation_button(5) + "idle 30\n");
    EXPECT_TRUE(status_shows("Animation saved!"));
    EXPECT_EQ(SHOWANIM, 0);
    EXPECT_EQ(MAXX, 799);
    EXPECT_STREQ(FILEE.c_str(), "anim\\FRAME25.pcx");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "anim"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 25U);
    EXPECT_EQ(names.front(), "FRAME01.pcx");
    EXPECT_EQ(names.back(), "FRAME25.pcx");
    // Frames 1 and 25 hold exactly the reference formula's colours of their own values.
    for (const unsigned short frame : {1, 25}) {
        std::FILE* file = std::fopen((dir.path / "anim" / names[frame - 1]).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        PcxInfo info;
        PaletteData palette{};
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(read_pcx(file, info, palette, [&](int, std::span<const std::uint8_t> row) {
            pixels.insert(pixels.end(), row.begin(), row.end());
        }));
        std::fclose(file);
        EXPECT_EQ(info.width, 320);
        ZOOM = ZOOMANIMSTART;
        for (STEP = 1; STEP <= frame; ++STEP) {
            ZOOMANIMFACTOR = zoom_multiplier();
            compute_frame_values();
        }
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 320; x += 5) {
                if (x == 319 && y == 198) continue;  // takes the corner's colour
                if (y >= 184 && x < 80) continue;    // the frame label, drawn over by the passes
                ASSERT_EQ(pixels[y * 320 + x], reference_colour(x, y, 319, 199)) << frame << " " << x << "," << y;
            }
    }
}

TEST_F(AnimationMenuTest, FrameFilesAreByteForByteTheOnePixelWalksWithSoundOnAndOff) {
    for (const int music : {0, 1}) {
        std::vector<std::string> frames[2];
        for (const PixelPath path : {PixelPath::reference, PixelPath::fast}) {
            const std::filesystem::path folder =
                dir.path / (std::to_string(music) + (path == PixelPath::fast ? "f" : "r"));
            std::filesystem::create_directory(folder);
            image_params = ImageParams{};
            animation_frames = AnimationFrames{};
            small_animation(music == 1 ? 3 : 12);
            MUSIC = music;
            FILEE.assign((folder.filename().string() + "\\FR                                              ").c_str());
            use_pixel_path(path);
            run_menu(animation_button(5) + "idle 30\n");
            EXPECT_TRUE(status_shows("Animation saved!")) << music;
            frames[path == PixelPath::fast] = folder_contents(folder);
        }
        use_pixel_path(PixelPath::fast);
        ASSERT_EQ(frames[1].size(), music == 1 ? 3U : 12U);
        EXPECT_TRUE(frames[0] == frames[1]) << "sound " << music;
    }
}

// What a render run that stopped at a frame it could not write leaves behind.
struct StoppedRun {
    std::vector<std::string> files;
    unsigned short step = 0;
    ImageParams values;
    std::vector<std::uint8_t> stored;  // the stored picture, as Switch Screen shows it
    bool failed = false;
    bool operator==(const StoppedRun& o) const {
        return files == o.files && step == o.step && values.P == o.values.P && values.Q == o.values.Q &&
               values.ZOOM == o.values.ZOOM && values.ITER == o.values.ITER && stored == o.stored && failed == o.failed;
    }
};

// A frame that does not fit (the file size limit lies between the frames' sizes) ends the
// run where it failed, also when the files are written behind the drawing and the failure
// comes to light frames later: the same files as one after the other, no hidden file left,
// the failed frame's values and picture kept.
TEST_F(AnimationMenuTest, AFrameThatCannotBeWrittenEndsTheRunAtThatFrame) {
    const auto run = [&](const std::string& name, PixelPath path) {
        const std::filesystem::path folder = dir.path / name;
        std::filesystem::create_directory(folder);
        image_params = ImageParams{};
        animation_frames = AnimationFrames{};
        small_animation(12);
        ZOOMANIMSTOP = 4000;
        FILEE.assign((name + "\\FR                                              ").c_str());
        use_pixel_path(path);
        run_menu(animation_button(5) + "idle 30\n");
        use_pixel_path(PixelPath::fast);
        StoppedRun left{
            folder_contents(folder), STEP, image_params, {}, status_shows("Error while saving picture! (I/O error)")};
        RES320();
        if (XMSSCREENPUT(HANDLE) == 1) left.stored.assign(display.pixels.begin(), display.pixels.begin() + 320 * 200);
        RES800();  // the menu's mode again, for the next run
        return left;
    };
    // The frames' sizes when every one fits. The limit lets every frame up to the last one
    // that is larger than all before it fit; that one (`failing`, from 0) does not.
    const StoppedRun all = run("all", PixelPath::fast);
    ASSERT_EQ(all.files.size(), 12U);
    std::size_t failing = 0;
    std::size_t largest = 0;  // of the frames before it
    for (std::size_t i = 1, before = all.files[0].size(); i < all.files.size();
         before = std::max(before, all.files[i++].size()))
        if (all.files[i].size() > before) {
            failing = i;
            largest = before;
        }
    ASSERT_GT(failing, 0U) << "no frame is larger than the ones before it";
    const std::size_t limit = largest - std::string("FR01.pcx\n").size();

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const StoppedRun serial = run("serial", PixelPath::reference);
    const StoppedRun behind = run("behind", PixelPath::fast);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_TRUE(serial.failed);
    EXPECT_EQ(serial.step, failing + 1);
    EXPECT_EQ(serial.files.size(), failing);
    EXPECT_TRUE(std::equal(serial.files.begin(), serial.files.end(), all.files.begin()));
    EXPECT_FALSE(serial.stored.empty());
    EXPECT_TRUE(behind == serial) << "stopped at frame " << behind.step << " with " << behind.files.size()
                                  << " files, against frame " << serial.step;

    // A frame the disk cannot keep (its sync fails) ends the run there as well: no frame
    // is named before it is on the disk, nor any after one that failed.
    host::fail_syncs_of("FR06.pcx");
    const StoppedRun serial_sync = run("serial_sync", PixelPath::reference);
    const StoppedRun behind_sync = run("behind_sync", PixelPath::fast);
    host::fail_syncs_of("");
    EXPECT_TRUE(serial_sync.failed);
    EXPECT_EQ(serial_sync.step, 6);
    EXPECT_EQ(serial_sync.files.size(), 5U);
    EXPECT_TRUE(behind_sync == serial_sync)
        << "stopped at frame " << behind_sync.step << " with " << behind_sync.files.size() << " files";

    // The last frame, which is written as it comes, refused: a folder has its name.
    for (const char* name : {"serial_last", "behind_last"})
        std::filesystem::create_directories(dir.path / name / "FR12.pcx");
    const StoppedRun serial_last = run("serial_last", PixelPath::reference);
    const StoppedRun behind_last = run("behind_last", PixelPath::fast);
    EXPECT_TRUE(serial_last.failed);
    EXPECT_EQ(serial_last.step, 12);
    EXPECT_EQ(serial_last.files.size(), 12U);  // eleven frames and the folder
    EXPECT_TRUE(behind_last == serial_last) << "stopped at frame " << behind_last.step;
}

TEST_F(AnimationMenuTest, EscapeEndsTheRunWithWholeFramesOnly) {
    small_animation(40);
    FILEE.assign("esc                                               ");
    run_menu(animation_button(5) + "wait 300\nkey esc\nidle 30\nkey space\nidle 30\n");
    EXPECT_TRUE(status_shows("Calculations aborted"));
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("esc", 0) != 0) continue;
        ++frames;
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        PcxInfo info;
        PaletteData palette{};
        EXPECT_TRUE(read_pcx(file, info, palette, {})) << name;
        std::fclose(file);
    }
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 40);
}

TEST_F(AnimationMenuTest, AMissingFolderStopsAtTheFirstFrame) {
    small_animation(25);
    FILEE.assign("missing\\FRAME                                     ");
    run_menu(animation_button(5) + "idle 30\n");
    EXPECT_TRUE(status_shows("Error while saving picture! (I/O error)"));
    EXPECT_EQ(STEP, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 0);
}

}  // namespace
}  // namespace vx::testing
