// The main menu loop through input scripts: renders, previews, the screen switch, the
// about box and the CD keys.
#include <gtest/gtest.h>

#include "cd/player.h"
#include "cd/requests.h"
#include "cd/simulated_disc.h"
#include "engine/estimate.h"
#include "engine/image_params.h"
#include "engine/row_pool.h"
#include "engine/timing.h"
#include "host/pictures.h"
#include "support/menu_fixture.h"
#include "support/watched_backend.h"
#include "ui/keep_in_view.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::screens;

using MainMenuTest = MenuTest;

TEST_F(MainMenuTest, StartRendersAClickRendersTheNextSpaceReturns) {
    run_menu(menu_click(BUTTON_START) + "idle 30\nclick 319 239\nidle 30\nkey space\nidle 30\n");
    EXPECT_EQ(ZOOM, 2);
    EXPECT_EQ(ITER, 60);
    EXPECT_EQ(MOUSEPIC, 0);
    EXPECT_EQ(MAXX, 799);  // back on the menu screen
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_NE(HANDLE, 0);
    EXPECT_EQ(SAVERES.compare("640*480 ", 8), 0);
    // The calculation time is that of the last picture.
    const TimeSplit time = split_time(milliseconds_between(T, W));
    EXPECT_EQ(ELAPSED_TIME, time.seconds > 59 ? 59 : time.seconds);
    EXPECT_TRUE(shows("60", 590, 378));
    EXPECT_TRUE(shows("2", 590, 393));
    EXPECT_EQ(pointer_state.cursor.data, default_mouse_cursor().data);
}

TEST_F(MainMenuTest, EscapeStopsARenderAndTheNextStartsAfresh) {
    run_menu(menu_click(BUTTON_START) + "wait 40\nkey esc\nidle 30\nkey space\nidle 30\n" + menu_click(BUTTON_START) +
             "idle 30\nkey space\nidle 30\n");
    EXPECT_EQ(MAXX, 799);
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_EQ(ENDANIM, 27);  // from the first render; the second read no key
}

// A picture whose pieces the probe all times during the hold is estimated at what they
// took, handed out to the workers: at a paced second each, as many seconds as the
// workers take pieces in turn.
TEST_F(MainMenuTest, PrecalcDrawsThePreviewAndEstimatesTheFullPicture) {
    PacedTimer timer(1000000000);
    RESO.assign("1024*768");
    run_menu(menu_click(BUTTON_PRECALC) + "wait 4000\nidle 30\n");  // past the hold
    const int workers = shared_worker_pool().threads();
    const auto pieces = static_cast<int>(picture_pieces(1024, 768, workers).size());
    const TimeSplit time = split_time(1000.0 * ((pieces + workers - 1) / workers));
    EXPECT_EQ(HTIME1, time.hours);
    EXPECT_EQ(TEMP_TIME3, time.minutes);
    EXPECT_NEAR(ELAPSED_TIME2, time.seconds, 1e-9);
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_EQ(YCORD, 121);  // the whole preview ran
    EXPECT_TRUE(pointer_state.shown);
}

// While the preview is held on the screen its estimate computes pieces of the picture;
// when the hold ends (here by a key) the probe stops and the estimate is made of what it
// found so far.
TEST_F(MainMenuTest, PrecalcsProbeEndsWithTheHold) {
    view_the_neck(4e9);
    RESO.assign("320*200 ");
    run_menu(menu_click(BUTTON_PRECALC) + "idle 30\nkey x\nidle 30\n");  // the key comes in the hold
    EXPECT_FALSE(shared_worker_pool().running());
    EXPECT_GT(HTIME1 * 3600.0 + TEMP_TIME3 * 60.0 + ELAPSED_TIME2, 0.0);
    EXPECT_EQ(BOKSTAV, 'x');  // the key that ended the hold, read by the menu
}

// The preview is drawn in a moment; it stays on the screen for a second before the menu
// is drawn over it, unless a key or a click comes first (and is left for the menu).
TEST_F(MainMenuTest, ThePreviewStaysInViewForASecond) {
    const auto preview_dots = [] {
        int dots = 0;
        for (int y = 1; y <= 119; y += 2)
            for (int x = 247; x <= 405; x += 2) dots += GETPOINT(x, y) >= 9 && GETPOINT(x, y) <= 24;
        return dots;
    };
    std::int64_t took = 0;  // the round of the menu that ran the Precalc button
    script(menu_click(BUTTON_PRECALC) + "wait 900\nshot held.pcx\nwait 300\nidle 30\n");
    TempDir dir;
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
    EXPECT_EQ(preview_dots(), 0);  // the menu is drawn over it in the end
    EXPECT_GE(took, ui::PREVIEW_SHOWN_US);
    RES800();
    ASSERT_EQ(PCXPUT(SET, 0, 0, "held.pcx"), 1);
    EXPECT_EQ(preview_dots(), 80 * 60);  // still there most of a second later

    // A key ends the wait at once, and the menu reads it.
    restart();
    RES800();
    MOUSEENTER();
    const std::int64_t before = now_us();
    run_menu(menu_click(BUTTON_PRECALC) + "wait 200\nkey x\nidle 30\n");
    EXPECT_LT(now_us() - before, ui::PREVIEW_SHOWN_US);
    EXPECT_EQ(BOKSTAV, 'x');
}

TEST_F(MainMenuTest, EscapeInThePreviewIsReported) {
    // An Escape read by the menu stays in the last key, and the preview finds it.
    const std::int64_t before = now_us();
    run_menu("idle 30\nkey esc\nclick 80 125\nidle 30\n");
    EXPECT_EQ(BOKSTAV, 'k');
    EXPECT_TRUE(status_shows("Preview aborted"));
    // Not held, and nothing left computing for the estimate.
    EXPECT_LT(now_us() - before, ui::PREVIEW_SHOWN_US);
    EXPECT_FALSE(shared_worker_pool().running());
}

TEST_F(MainMenuTest, EstimateFactorsByResolution) {
    const std::pair<const char*, double> factors[] = {
        {"320*200 ", 13.333}, {"640*480 ", 64.0}, {"800*600 ", 100.0}, {"1024*768", 163.84}, {"none    ", 1.0}};
    for (const auto& [reso, factor] : factors) {
        RESO.assign(reso);
        EXPECT_EQ(resolution_factor(), factor) << reso;
    }
    const TimeSplit estimate = split_time(500 * 163.84);
    EXPECT_EQ(estimate.minutes, 1);
    EXPECT_NEAR(estimate.seconds, 21.92, 1e-9);  // shown as 0h 1m 22s
}

TEST_F(MainMenuTest, SwitchScreenBeforeAndAfterAPicture) {
    TempDir dir;  // for the screenshots
    run_menu(menu_click(BUTTON_SWITCH_SCREEN) + "idle 30\nshot empty.pcx\nkey space\nidle 30\n");
    EXPECT_EQ(MAXX, 799);
    EXPECT_EQ(TEMPPAL, PaletteData{});
    EXPECT_NE(HANDLE, 0);  // the empty screen is stored
    // Render at 1024*768, choose 320*200, then switch: the picture comes in its own resolution.
    RESO.assign("1024*768");
    ITER = 20;
    run_menu(menu_click(BUTTON_START) + "idle 30\nkey space\nidle 30\n" + menu_click(BUTTON_RESOLUTION) +
             "idle 30\nclick 200 53\nidle 30\n" + menu_click(BUTTON_SWITCH_SCREEN) +
             "idle 30\nshot shown.pcx\nkey space\nidle 30\n");
    EXPECT_EQ(RESO.compare("320*200 ", 8), 0);
    EXPECT_EQ(SAVERES.compare("1024*768", 8), 0);
    EXPECT_EQ(BOKSTAV, 'k');
    int xsize = 0, ysize = 0, numcol = 0;
    PaletteData palette{};
    ASSERT_EQ(PCXGETINFO("shown.pcx", xsize, ysize, numcol, palette), 1);
    EXPECT_EQ(xsize, 1024);
    EXPECT_TRUE(shows("320*200 ", 638, 508));
}

TEST_F(MainMenuTest, AboutBoxClosesInAndWaitsForAButton) {
    TempDir dir;
    run_menu(menu_click(BUTTON_ABOUT) + "idle 30\nshot about.pcx\nclick 5 5 right\nidle 30\n");
    EXPECT_EQ(BOKSTAV, 28);
    RES800();
    ASSERT_EQ(PCXPUT(SET, 0, 0, "about.pcx"), 1);
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 599}, {212, 300}, {588, 300}, {400, 212}, {400, 388}})
        EXPECT_EQ(GETPOINT(x, y), 0) << x << "," << y;
    EXPECT_TRUE(shows("Vorbelix 3.0b", 225, 225));
    EXPECT_TRUE(shows("Written by the Vorbelix developers", 225, 240));
    EXPECT_TRUE(shows("Released 15 Feb 1996", 225, 255));
    EXPECT_TRUE(shows("Press left mousebutton.", 225, 360, 253));
    EXPECT_TRUE(shows("Microprocessor:", 225, 315));
}

TEST_F(MainMenuTest, CdKeysPlayTheSimulatedDisc) {
    cd::cd_player = cd::CdPlayer{};
    cd::use_simulated_disc(1, 12);
    cd::ati.trakno = 1;
    cd::PLAYING = 1;
    struct Step {
        const char* key;
        bool playing;
        const char* track;  // nullptr: "CD Audio is off."
    } steps[] = {{"s", true, "1 "},  {"s", false, nullptr}, {"+", true, "2 "},
                 {"0", true, "10 "}, {"-", true, "9 "},     {"5", true, "5 "}};
    for (const auto& step : steps) {
        run_menu(std::string("idle 30\nkey ") + step.key + "\nidle 30\n");
        EXPECT_EQ(cd::simulated_disc()->playing(), step.playing) << step.key;
        if (step.track == nullptr) {
            EXPECT_TRUE(shows("CD Audio is off." + std::string(41, ' '), 10, MAXY - 17)) << step.key;
        } else {
            EXPECT_TRUE(shows("CD Audio is on. Playing track", 10, MAXY - 17)) << step.key;
            EXPECT_TRUE(shows(step.track, 244, MAXY - 17)) << step.key;
        }
    }
    cd::use_driver(nullptr);
}

// The click that ends a full-screen display, the pointer left over a menu button (here
// Quit, at (80, 410)), ends only the display.
TEST_F(MainMenuTest, TheClickThatEndsADisplayPressesNothingUnderIt) {
    const std::string held_click = "move 80 410\npress\nwait 150\nrelease\nidle 30\n";
    struct Case {
        const char* name;
        std::string before;  // from the menu to the display
    } cases[] = {
        {"title", ""},
        {"switch screen", menu_click(BUTTON_SWITCH_SCREEN) + "idle 30\n"},
        {"about box", menu_click(BUTTON_ABOUT) + "idle 30\n"},
    };
    for (const Case& c : cases) {
        restart();
        RES800();
        MOUSEENTER();
        script("idle 5\n" + (c.before.empty() ? "" : "key space\n" + c.before) + held_click);
        try {
            ui::LOAD_PICTURE(0, 0, 0, 0);
            MAIN_FRACTAL();
        } catch (const ScriptOver&) {
        }
        EXPECT_EQ(MAXX, 799) << c.name;
        EXPECT_FALSE(shows("Are you sure? (y/n)", 0, 500)) << c.name;
    }
    // A click that begins on the menu still presses the button.
    restart();
    RES800();
    MOUSEENTER();
    script("idle 5\nkey space\n" + menu_click(BUTTON_QUIT) + "idle 30\n");
    try {
        ui::LOAD_PICTURE(0, 0, 0, 0);
        MAIN_FRACTAL();
    } catch (const ScriptOver&) {
    }
    EXPECT_TRUE(shows("Are you sure? (y/n)", 0, 500));
}

}  // namespace
}  // namespace vx::testing
