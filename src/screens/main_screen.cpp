/*
 * Draws the whole main screen afresh from the program's shared values, with RITA_MAIN_FRACTAL as
 * the way in. It clears the page, loads the interface colours, rebuilds the button table and then
 * draws the panels, with the status line last. Drawing also changes shared state: the status line
 * uses up the pending ERRORMSG, and the time rows may lower the stored seconds.
 */
#include "screens/main_screen.h"

#include <cstdio>

#include "engine/image_params.h"
#include "engine/picture_wait.h"
#include "engine/program_state.h"
#include "host/clock.h"
#include "host/mouse.h"
#include "host/speaker.h"
#include "kit/kit.h"
#include "ui/buttons.h"
#include "ui/text_rows.h"

namespace vx::screens {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::ui;

namespace {

// Messages are searched by number, not indexed, because the numbers have gaps: 31 stands at index
// 8.
struct Message {
    int number;
    const char* text;
};

// Padded to 58 characters, so a message covers any longer one drawn there before.
constexpr Message messages[] = {
    {0, "Welcome to Vorbelix 3.0!                                  "},
    {1, "Calculations aborted                                      "},
    {2, "Preview aborted                                           "},
    {4, "Values set to default                                     "},
    {5, "Input aborted! Value not changed                          "},
    {6, "Error while saving picture! (I/O error)                   "},
    {7, "Picture saved!                                            "},
    {8, "Animation saved!                                          "},
    {31, "Illegal Value! Valid range is -2 to 2                     "},
    {32, "Illegal Value! Valid range is 1 to 1e9                    "},
    {33, "Illegal Value! Valid range is 1 to 1e14                   "},
    {34, "Illegal Value! Valid range is 0 to 100                    "},
    {35, "Illegal Value! Valid range is 1 to 65535                  "},
    {36, "Illegal Value! Valid range is 1 to 10000                  "},
    {38, "Error while saving picture! (Filename too long)           "},
};

// Needs NR_OF_BUTTONS at 0, so that button n gets table entry n and matches MenuButton. TEXT11
// stands before TEXT10 for the same reason: Configuration is number 9, About number 10.
void make_menu_buttons() {
    const FixedText<18>* labels[] = {&TEXT1, &TEXT2, &TEXT3, &TEXT4,  &TEXT5,  &TEXT6,
                                     &TEXT7, &TEXT8, &TEXT9, &TEXT11, &TEXT10, &TEXT12};
    for (int n = 0; n < 12; ++n) {
        // MAKE_BUTTON takes its label from BUTTON_TEXT, so this comes first. Button 9 then lands
        // at y = 36 * 9 = 324.
        BUTTON_TEXT.assign(*labels[n], n < 9 ? 17 : 18);
        MAKE_BUTTON(0, 36 * n, 160);
    }
}

void current_image_panel() {
    menu_text("Current Image", 520, 327);
    current_image_rows("%.15f");
    DRWBOX(SET, 253, 490, 323, MAXX, 343);
    DRWBOX(SET, 253, 490, 343, MAXX, 428);
    DRWBOX(SET, 253, 490, 438, MAXX, 458);
}

void general_information_panel() {
    menu_text("General Information", 520, 442);
    DRWBOX(SET, 253, 490, 458, MAXX, MAXY);
    ValueText hours, hours2;
    menu_text("Estimated time:", 516, 463);
    // The seconds go in by reference and time_row caps them at 59, so ELAPSED_TIME2, and
    // ELAPSED_TIME below, can change just by being shown.
    time_row(HTIME1, TEMP_TIME3, ELAPSED_TIME2, 638, 463, hours, TEMPSTRING, TIMESTRING);
    menu_text("Calculation time:", 500, 478);
    time_row(HTIME2, TEMP_TIME5, ELAPSED_TIME, 638, 478, hours2, TEMPSTRING2, TIMESTRING2);
    menu_text("Colorcycle:", 548, 493);
    if (CYCLETOGGLE == 1 && DIRECTION == 1) menu_text("Forward", 638, 493);
    if (CYCLETOGGLE == 1 && DIRECTION == -1) menu_text("Backwards", 638, 493);
    if (CYCLETOGGLE == 0) menu_text("Off", 638, 493);
    menu_text("Resolution:", 548, 508);
    menu_text(RESO.c_str(), 638, 508);
    menu_text("   Fractal:", 548, 523);
    menu_text(FRACTAL.c_str(), 638, 523);
    menu_text("   Palette:", 548, 538);
    menu_text(PALETTE.c_str(), 638, 538);
    menu_text("Zoomfactor:", 548, 553);
    menu_value(ZFSTRING, "%.1f", ZOOMFACTOR, 638, 553);
    menu_text("Iterfactor:", 548, 568);
    menu_value(IFSTRING, "%.1f", ITERFACTOR, 638, 568);
    menu_text("     Sound:", 548, 583);
    menu_text(MUSIC == 1 ? "On" : "Off", 638, 583);
}

void status_line() {
    DRWBOX(SET, 255, 0, MAXY - 20, 489, MAXY);
    if (ERRORMSG == MSG_NONE) return;
    const char* text = status_message_text(ERRORMSG);
    if (text != nullptr) menu_text(text, 10, MAXY - 17);
    // A number without a text is dropped silently, so it cannot stay pending. Other messages go
    // through MAKESTUFF, which clears ERRORMSG as well, so a message is drawn once and is gone at
    // the next redraw.
    if (ERRORMSG == MSG_WELCOME || text == nullptr) {
        ERRORMSG = MSG_NONE;  // the welcome comes without the click
    } else {
        MAKESTUFF();
    }
}

}  // namespace

void current_image_rows(const char* pq_format) {
    // The X row is drawn for the other formulas too, but dimmed; only FRACTAL_2 gives it the
    // normal text colour.
    const int exponent_colour = FRACTAL.compare(FRACTAL_2, 13) == 0 ? MENU_TEXT : DIM_TEXT;
    menu_text("P:", 572, 348);
    menu_value(PSTRING, pq_format, P, 590, 348);
    menu_text("Q:", 572, 363);
    menu_value(QSTRING, pq_format, Q, 590, 363);
    menu_text("Iterations:", 500, 378);
    menu_value(ITERSTRING, "%.0f", ITER, 590, 378);
    menu_text("      Zoom:", 500, 393);
    menu_value(ZOOMSTRING, "%.0f", ZOOM, 590, 393);
    menu_text("         X:", 500, 408, exponent_colour);
    menu_value(XFSTRING, "%f", G, 590, 408, exponent_colour);
}

const char* status_message_text(int number) {
    for (const Message& m : messages)
        if (m.number == number) return m.text;
    return nullptr;
}

// Holds up the caller while the tone sounds, then clears ERRORMSG, so the message has to be looked
// up before this call.
void MAKESTUFF() {
    sound(800);
    delay(100);
    nosound();
    ERRORMSG = MSG_NONE;
}

void RITA_MAIN_FRACTAL() {
    MOUSEHIDE();
    FILLPAGE(MENU_BACKGROUND);
    SET_BUTTON_PAL();
    // MAKE_BUTTON appends, so without this the menu buttons would follow whatever the table still
    // holds and their numbers would no longer match MenuButton.
    NR_OF_BUTTONS = 0;
    make_menu_buttons();
    current_image_panel();
    general_information_panel();
    if (animation_parts.panel != nullptr) animation_parts.panel();
    status_line();
    MOUSESHOW();
}

}  // namespace vx::screens
