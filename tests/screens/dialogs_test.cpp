// The change-values and option dialogs: their main paths, refusals and the click beside them.
#include <gtest/gtest.h>

#include "engine/image_params.h"
#include "screens/value_entry.h"
#include "support/menu_fixture.h"

namespace vx::testing {
namespace {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::screens;

// Drives the dialogs through input scripts and then reads the engine's variables and the screen
// text. Values carry over from one `dialog` call to the next within a test, which the tests rely
// on: the music button is pressed twice and must give 1, then 0.
class DialogsTest : public MenuTest {
protected:
    // Opens main-menu button `menu`, clicks the dialog's button at `top`, then `input`.
    void dialog(int menu, int top, const std::string& input) {
        // The click lands 17 below the button's top, so a `top` of 144 is clicked at y 161.
        // `input` must be empty or end with a newline, because the closing idle is appended
        // straight to it.
        run_menu(menu_click(menu) + "idle 30\nclick 200 " + std::to_string(top + 17) + "\n" + input + "idle 30\n");
    }
};

// The click alone sets the option, so `input` stays empty. Stored names are compared with their
// trailing blanks, as in "Mandelbrot zX ".
TEST_F(DialogsTest, OptionDialogsSetTheirOption) {
    dialog(BUTTON_RESOLUTION, 144, "");
    EXPECT_STREQ(RESO.c_str(), "1024*768");
    EXPECT_TRUE(shows("1024*768", 638, 508));
    dialog(BUTTON_FRACTALTYPE, 216, "");
    EXPECT_STREQ(FRACTAL.c_str(), "Mandelbrot cos");
    dialog(BUTTON_FRACTALTYPE, 108, "");
    EXPECT_STREQ(FRACTAL.c_str(), "Mandelbrot zX ");
    // Buttons sit 36 apart: three steps down from 0 is the fourth one, which gives pal4.map.
    dialog(BUTTON_PALETTE, 3 * 36, "");
    EXPECT_STREQ(PALETTE.c_str(), "pal4.map");
    dialog(BUTTON_CONFIGURATION, 396, "");
    EXPECT_EQ(MUSIC, 1);
    EXPECT_TRUE(shows("On", 638, 583));
    dialog(BUTTON_CONFIGURATION, 396, "");
    EXPECT_EQ(MUSIC, 0);
}

TEST_F(DialogsTest, TypedValuesAreCheckedAgainstTheirRanges) {
    // `expected` is what `value` points to once the dialog has closed. For a refused entry that is
    // the value from before it, so "abc" typed for Q must leave 0.25.
    struct Case {
        int menu, top;
        const char* typed;
        double* value;
        double expected;
        int message;
    } cases[] = {
        {BUTTON_CHANGE_VALUES, 180, "1.5", &P, 1.5, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 180, "2.5", &P, 0, 31},
        {BUTTON_CHANGE_VALUES, 180, "-2", &P, -2, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 180, "0", &P, 0, MSG_NONE},  // 0 is inside the range and the starting value
        {BUTTON_CHANGE_VALUES, 216, "abc", &Q, 0.25, 31},
        {BUTTON_CHANGE_VALUES, 216, "", &Q, 0.25, 31},
        {BUTTON_CHANGE_VALUES, 216, "-0.0", &Q, 0, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 252, "1e9", &ITER, 1e9, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 252, "1e10", &ITER, 50, 32},
        {BUTTON_CHANGE_VALUES, 252, "0.5", &ITER, 50, 32},
        {BUTTON_CHANGE_VALUES, 252, "0x20", &ITER, 50, 32},  // decimal only: reads as 0
        {BUTTON_CHANGE_VALUES, 288, "1e14", &ZOOM, 1e14, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 288, "2e14", &ZOOM, 1, 33},
        {BUTTON_CHANGE_VALUES, 324, "0", &G, 0.0000001, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 324, "05", &G, 0.0000001, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 324, "0.5", &G, 0.5, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 324, "100", &G, 100, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 324, "100.5", &G, 1, 34},
        {BUTTON_CONFIGURATION, 324, "1", &ZOOMFACTOR, 1, MSG_NONE},
        {BUTTON_CONFIGURATION, 324, "10000", &ZOOMFACTOR, 10000, MSG_NONE},
        {BUTTON_CONFIGURATION, 324, "0.5", &ZOOMFACTOR, 2, 36},
        {BUTTON_CONFIGURATION, 324, "10001", &ZOOMFACTOR, 2, 36},
        {BUTTON_CONFIGURATION, 360, "abc", &ITERFACTOR, 1.2, 36},
        {BUTTON_CONFIGURATION, 360, "3", &ITERFACTOR, 3, MSG_NONE},
        // Only 18 characters are taken; Backspace erases.
        {BUTTON_CHANGE_VALUES, 180, "0.12345678901234567899", &P, 0.1234567890123456, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 180, "1.9\b5", &P, 1.5, MSG_NONE},
        {BUTTON_CHANGE_VALUES, 180, "1.9\b\b\b\b-1", &P, -1, MSG_NONE},  // Backspace at the start does nothing
    };
    for (const auto& c : cases) {
        // Every row starts from the defaults. Otherwise the 1.5 accepted in the first row would
        // still be in P when 2.5 is refused in the second, which expects 0.
        image_params = ImageParams{};
        // Has to follow the reset, which would overwrite it. Being nonzero, it tells a refused
        // text from one read as 0.
        Q = 0.25;
        ERRORMSG = MSG_NONE;
        std::string typed;
        // Sends one key line per character, so "1.9\b5" becomes 1, dot, 9, backspace, 5 and leaves
        // 1.5. An empty text sends no keys, and Enter then meets an empty entry.
        for (const char* k = c.typed; *k != '\0'; ++k)
            typed += *k == '\b' ? "key backspace\n" : std::string("key ") + *k + "\n";
        script("wait 1000000\n");
        dialog(c.menu, c.top, typed + "key enter\n");
        // An exact comparison, in which -0.0 equals 0.
        EXPECT_EQ(*c.value, c.expected) << c.typed;
        // The message is shown once, at the redraw after the dialog.
        if (c.message != MSG_NONE) {
            EXPECT_TRUE(status_shows(status_message_text(c.message))) << c.typed;
        } else {
            EXPECT_TRUE(status_shows("")) << c.typed;
        }
    }
}

// Both typed numbers are within range, so only Escape can be the reason they are not taken.
TEST_F(DialogsTest, EscapeLeavesTheValue) {
    dialog(BUTTON_CHANGE_VALUES, 252, "type 77\nkey esc\n");
    EXPECT_EQ(ITER, 50);
    EXPECT_TRUE(status_shows("Input aborted! Value not changed"));
    dialog(BUTTON_CONFIGURATION, 324, "type 7\nkey esc\n");
    EXPECT_EQ(ZOOMFACTOR, 2);
}

// The entries come in the order P, Q, ITER, ZOOM, G, and an aborted or refused one does not stop
// those after it.
TEST_F(DialogsTest, ChangeAllTakesEveryEntryOnItsOwn) {
    dialog(BUTTON_CHANGE_VALUES, 360,
           "type 1.25\nkey enter\ntype 0.5\nkey esc\ntype 200\nkey enter\ntype 8\nkey enter\ntype 3\nkey enter\n");
    EXPECT_EQ(P, 1.25);
    EXPECT_EQ(Q, 0);  // Escape there left it
    EXPECT_EQ(ITER, 200);
    EXPECT_EQ(ZOOM, 8);
    EXPECT_EQ(G, 3);
    // The message from Q's Escape is still shown although three accepted entries followed it.
    EXPECT_TRUE(status_shows("Input aborted! Value not changed"));
    // The 0 typed for ZOOM is out of range, so the 8 from the first round stays.
    dialog(BUTTON_CHANGE_VALUES, 360,
           "type 1\nkey enter\ntype 1\nkey enter\ntype 9\nkey enter\ntype 0\nkey enter\ntype 2\nkey enter\n");
    EXPECT_EQ(ZOOM, 8);
    EXPECT_TRUE(status_shows("Illegal Value! Valid range is 1 to 1e14"));
}

TEST_F(DialogsTest, ResetAllAsksFirst) {
    P = 1;
    ZOOM = 64;
    CYCLETOGGLE = 1;
    ELAPSED_TIME = 12;
    HTIME1 = 3;
    // A capital Y does not confirm: had it done so, P would be 0 instead of 1. The values set
    // above are therefore still there for the second dialog to reset.
    dialog(BUTTON_CHANGE_VALUES, 396, "idle 30\nkey Y\nkey n\n");
    EXPECT_EQ(P, 1);
    EXPECT_TRUE(status_shows(""));
    dialog(BUTTON_CHANGE_VALUES, 396, "idle 30\nkey y\n");
    EXPECT_EQ(P, 0);
    EXPECT_EQ(ZOOM, 1);
    EXPECT_EQ(ITER, 50);
    EXPECT_EQ(CYCLETOGGLE, 0);
    EXPECT_EQ(ELAPSED_TIME, 0);
    EXPECT_EQ(HTIME1, 0);
    EXPECT_TRUE(status_shows("Values set to default"));
    EXPECT_TRUE(shows("0h 0m 0s", 638, 478));
}

TEST_F(DialogsTest, AClickBesideADialogActsOnTheMainScreen) {
    // Beside the resolution dialog, on "Start": the dialog closes and a picture is rendered at once.
    run_menu(menu_click(BUTTON_RESOLUTION) + "idle 30\nclick 80 17\nidle 30\nkey space\nidle 30\n");
    // The click that closed the dialog chose no resolution.
    EXPECT_STREQ(RESO.c_str(), "640*480 ");
    EXPECT_NE(HANDLE, 0);
    EXPECT_EQ(MAXX, 799);
    // Beside the buttons on nothing: no option changes.
    run_menu(menu_click(BUTTON_FRACTALTYPE) + "idle 30\nclick 700 580\nidle 30\n");
    EXPECT_STREQ(FRACTAL.c_str(), "Mandelbrot    ");
    EXPECT_EQ(ALREADYPRESSED, 0);
}

// The longest decimal start of the text counts: "2.5x" gives 2.5, and "1e" gives 1 because its
// exponent has no digits. "0x10" stops at the x and is a valid 0, while "abc" also gives 0 but is
// reported as no number.
TEST(ValueEntry, DecimalTexts) {
    const struct {
        const char* text;
        double value;
        bool number;
    } cases[] = {{"  1.5", 1.5, true}, {"-2", -2, true},  {"+.5", 0.5, true}, {"1e9", 1e9, true},  {"1e", 1, true},
                 {"2.5x", 2.5, true},  {"abc", 0, false}, {"", 0, false},     {".", 0, false},     {"-", 0, false},
                 {"inf", 0, false},    {"nan", 0, false}, {"0x10", 0, true},  {"1E+3", 1000, true}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if `decimal_value`
        // leaves the flag unset.
        bool number = !c.number;
        EXPECT_EQ(decimal_value(c.text, number), c.value) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
}

}  // namespace
}  // namespace vx::testing
