/*
 * Checks what RITA_MAIN_FRACTAL draws on the menu screen: the tests set the program's global
 * values, call it directly without the menu loop, and compare the expected text with the pixels.
 * ERRORMSG is the state to watch, since a draw shows the message it numbers on the status line and
 * sets it back to MSG_NONE. A fresh program's first draw, with ERRORMSG left alone, shows the
 * welcome, so tests that need it out of the way draw once beforehand.
 */
#include <gtest/gtest.h>

#include "engine/image_params.h"
#include "support/menu_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::screens;

using MainScreenTest = MenuTest;

TEST_F(MainScreenTest, TheFirstDrawingWelcomesWithoutAClickThenTheLineIsEmpty) {
    // The end of the script makes the close handler throw ScriptOver, which is not caught here;
    // the long wait keeps the script from ending during the draws.
    script("wait 1000000\n");
    RITA_MAIN_FRACTAL();
    EXPECT_TRUE(status_shows("Welcome to Vorbelix 3.0!"));
    EXPECT_EQ(ERRORMSG, MSG_NONE);
    RITA_MAIN_FRACTAL();
    // An empty text is compared as 58 blanks, so a letter left over from the welcome would fail.
    EXPECT_TRUE(status_shows(""));
    // Of two messages set before a redraw, the last is shown.
    ERRORMSG = MSG_PREVIEW_ABORTED;
    ERRORMSG = MSG_PICTURE_SAVED;
    RITA_MAIN_FRACTAL();
    EXPECT_TRUE(status_shows("Picture saved!"));
    EXPECT_EQ(ERRORMSG, MSG_NONE);
    ERRORMSG = 3;  // a number without a message
    RITA_MAIN_FRACTAL();
    EXPECT_TRUE(status_shows(""));
}

TEST_F(MainScreenTest, EveryMessageIsPaddedTo58) {
    // Numbers without a text are skipped. 58 is the width status_shows compares, so a shorter text
    // could leave the tail of an earlier message standing.
    for (int n = -1; n < 40; ++n) {
        const char* text = status_message_text(n);
        if (text != nullptr) {
            EXPECT_EQ(std::string(text).size(), 58U) << n;
        }
    }
    EXPECT_STREQ(status_message_text(38), "Error while saving picture! (Filename too long)           ");
    EXPECT_EQ(status_message_text(3), nullptr);
}

TEST_F(MainScreenTest, EveryMessageReadsAsListedOnTheStatusLine) {
    const struct {
        int number;
        const char* text;
    } listed[] = {
        {1, "Calculations aborted"},
        {2, "Preview aborted"},
        {4, "Values set to default"},
        {5, "Input aborted! Value not changed"},
        {6, "Error while saving picture! (I/O error)"},
        {7, "Picture saved!"},
        {8, "Animation saved!"},
        {31, "Illegal Value! Valid range is -2 to 2"},
        {32, "Illegal Value! Valid range is 1 to 1e9"},
        {33, "Illegal Value! Valid range is 1 to 1e14"},
        {34, "Illegal Value! Valid range is 0 to 100"},
        {35, "Illegal Value! Valid range is 1 to 65535"},
        {36, "Illegal Value! Valid range is 1 to 10000"},
        {38, "Error while saving picture! (Filename too long)"},
    };
    script("wait 1000000\n");
    RITA_MAIN_FRACTAL();  // the welcome
    for (const auto& message : listed) {
        ERRORMSG = static_cast<std::int16_t>(message.number);
        RITA_MAIN_FRACTAL();
        EXPECT_TRUE(status_shows(message.text)) << message.number;
    }
    // Fails when a number from 1 to 99 has a text that the list lacks: 14 are listed, so exactly
    // 14 must be found.
    int with_text = 0;
    for (int n = 1; n < 100; ++n) with_text += status_message_text(n) != nullptr ? 1 : 0;
    EXPECT_EQ(with_text, static_cast<int>(std::size(listed)));
}

TEST_F(MainScreenTest, ButtonsAndPanelsShowTheValuesInForce) {
    script("wait 1000000\n");
    P = -0.5;
    ITER = 72.5;
    ZOOM = 1e14;
    ZOOMFACTOR = 4;
    MUSIC = 1;
    RESO.assign("1024*768");
    CYCLETOGGLE = 1;
    DIRECTION = -1;
    ERRORMSG = MSG_NONE;
    RITA_MAIN_FRACTAL();
    EXPECT_EQ(ui::NR_OF_BUTTONS, 12);
    // menu_click aims at x 80 and y 36 * n + 17; for button 11 that is y 413, 17 below this top
    // edge of 396.
    EXPECT_EQ(ui::BUTTON_TB[11], 396);
    EXPECT_EQ(ui::BUTTON_RB[0], 160);
    const struct {
        const char* text;
        int x, y, colour;
    } rows[] = {
        {"Current Image", 520, 327, 255},
        {"-0.500000000000000", 590, 348, 255},
        {"0.000000000000000", 590, 363, 255},
        {"72", 590, 378, 255},  // "%.0f" rounds half to even
        {"100000000000000", 590, 393, 255},
        {"         X:", 500, 408, 5},
        {"1.000000", 590, 408, 5},
        {"Backwards", 638, 493, 255},
        {"1024*768", 638, 508, 255},
        {"Mandelbrot    ", 638, 523, 255},
        {"pal1.map", 638, 538, 255},
        {"4.0", 638, 553, 255},
        {"1.2", 638, 568, 255},
        {"On", 638, 583, 255},
        {"0h 0m 0s", 638, 463, 255},
        {"Animation startframe values", 520, 4, 255},
        {"-1.626665000000000", 590, 25, 255},
        {"147", 590, 170, 255},
        {"25", 638, 255, 255},
    };
    for (const auto& r : rows) EXPECT_TRUE(shows(r.text, r.x, r.y, r.colour)) << r.text;
    FRACTAL.assign("Mandelbrot zX ");
    RITA_MAIN_FRACTAL();
    EXPECT_TRUE(shows("1.000000", 590, 408, 255));  // the exponent is white for its formula
    EXPECT_TRUE(shows("1.000000", 600, 85, 255));
}

TEST_F(MainScreenTest, TimeRowsClampSecondsAndPlaceTheUnits) {
    script("wait 1000000\n");
    HTIME2 = 2;
    TEMP_TIME5 = 5;
    // Rounded to a whole number this would read 60, which is no valid count of seconds, so 59 is
    // expected.
    ELAPSED_TIME = 59.6;
    anim::HTIME3 = 10;
    anim::TEMP_TIME8 = 5;
    anim::ELAPSED_TIME3 = 7;
    RITA_MAIN_FRACTAL();
    EXPECT_TRUE(shows("2h 5m 59s", 638, 478));
    EXPECT_EQ(ELAPSED_TIME, 59.0);  // the stored value too
    EXPECT_TRUE(shows("10h 5m 7s", 638, 270));
    // The units move with the digits: "10" takes two characters of 8 pixels, which puts the "h" at
    // 638 + 16 = 654 and the minutes, after a blank, at 670.
    EXPECT_TRUE(shows("h", 654, 270));
    EXPECT_TRUE(shows("5", 670, 270));
}

TEST_F(MainScreenTest, AMessageClicksAt800HertzFor100MsWhateverTheSoundSetting) {
    for (const int music : {0, 1}) {
        // Drops the tones of the pass before, so that each sound setting is judged by its own.
        record->clear();
        script("wait 1000000\n");
        ERRORMSG = MSG_VALUES_DEFAULT;
        MUSIC = music;
        RITA_MAIN_FRACTAL();
        EXPECT_EQ(ERRORMSG, MSG_NONE);
        // The 0 is the end of the tone. This must be an ASSERT, as the next line indexes both
        // entries.
        ASSERT_EQ(record->tone_sequence(), (std::vector<unsigned>{800, 0})) << music;
        EXPECT_EQ(record->tones[1].at - record->tones[0].at, 100000) << music;
    }
}

TEST_F(MainScreenTest, TheWelcomeAndAnEmptyStatusLineMakeNoSound) {
    script("wait 1000000\n");
    RITA_MAIN_FRACTAL();  // the welcome
    RITA_MAIN_FRACTAL();  // nothing pending
    EXPECT_TRUE(record->tones.empty());
}

}  // namespace
}  // namespace vx::testing
