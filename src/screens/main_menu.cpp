/*
 * Runs the main menu as an endless loop of short rounds, left only through the confirmed exit in
 * run_action. Each round handles a waiting key as a CD command, reads the mouse, decides whether a
 * held button counts as a new click, and runs the action of the button that was hit, after which
 * the main screen is drawn again. BOKSTAV, PRESSED, MBUTS and ALREADYPRESSED are globals shared
 * with the dialogs and the renderer. Whatever brings the menu back from a full-screen display must
 * call menu_screen_shown, or the click that ended the display would press a menu button.
 */
#include "screens/main_menu.h"

#include <cstdio>
#include <cstdlib>

#include "cd/player.h"
#include "engine/estimate.h"
#include "engine/image_params.h"
#include "engine/picture_wait.h"
#include "engine/preview.h"
#include "engine/program_state.h"
#include "engine/renderer.h"
#include "engine/row_pool.h"
#include "engine/stored_picture.h"
#include "engine/timing.h"
#include "host/clock.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "host/speaker.h"
#include "kit/kit.h"
#include "screens/change_values.h"
#include "screens/dialogs.h"
#include "screens/main_screen.h"
#include "screens/option_dialogs.h"
#include "screens/picture_saving.h"
#include "ui/buttons.h"
#include "ui/keep_in_view.h"
#include "ui/text_entry.h"
#include "ui/text_rows.h"

namespace vx::screens {

using namespace vx::engine;
using namespace vx::kit;
using namespace vx::host;
using namespace vx::ui;

namespace {

void cd_keys() {
    switch (BOKSTAV) {
        case 's':
            cd::cd_key_s();
            show_cd_state(true);
            break;
        case '+':
            cd::cd_key_next();
            show_cd_state(false);
            break;
        case '-':
            cd::cd_key_previous();
            show_cd_state(false);
            break;
        default:
            if (BOKSTAV >= '0' && BOKSTAV <= '9') {
                cd::cd_key_track(BOKSTAV - '0');
                show_cd_state(false);
            }
            break;
    }
}

void render_pictures() {
    // Every click in a finished picture renders the next one at once.
    do {
        ftime(&T);
        START_FRACTAL();
        // Overwritten on each pass, so the times left for the menu are those of the last picture.
        const TimeSplit time = split_time(milliseconds_between(T, W));
        HTIME2 = time.hours;
        TEMP_TIME5 = time.minutes;
        ELAPSED_TIME = time.seconds;
        BOKSTAV = 'k';
    } while (MOUSEPIC == 1);
    back_to_menu_mode();
}

void precalc() {
    MOUSEHIDE();
    status_row_text("Please wait while calculating... (ESC to abort)");
    ftime(&C);
    Estimate estimate(shared_worker_pool());
    DOFRACTAL2(&estimate);
    // Must be read before BOKSTAV is overwritten, or an ESC would go unnoticed and the preview
    // would be held in view.
    const bool aborted = BOKSTAV == 27;
    BOKSTAV = 'k';
    ftime(&D);
    MOUSESHOW();
    // The preview takes a moment: it stays until it has been seen, or a key or click.
    // Meanwhile its estimate times some of the picture's own pixels.
    if (!aborted) keep_preview_in_view(estimate);
    estimate.end_probe();
    // The preview's time is scaled up to the chosen resolution: 2000 ms with a factor of 4 would
    // give 8 seconds. The probe is ended first, so that the estimate is read when its timing is
    // over.
    const TimeSplit time = split_time(estimate.preview_ms() * resolution_factor());
    HTIME1 = time.hours;
    TEMP_TIME3 = time.minutes;
    ELAPSED_TIME2 = time.seconds;
}

void switch_screen() {
    SWITCHSCR = 1;
    // START_FRACTAL draws at RESO, so the user's choice is parked in SAVERES2 while SAVERES takes
    // its place, and is put back afterwards.
    SAVERES2.assign(RESO, 8);
    RESO.assign(SAVERES, 8);
    START_FRACTAL();
    RESO.assign(SAVERES2, 8);
    back_to_menu_mode();
}

void about_box() {
    MOUSEHIDE();
    DRWFILLBOX(SET, 0, 213, 213, 587, 387);
    DRWFILLBOX(SET, MENU_BACKGROUND, 215, 215, 585, 385);
    DRWBOX(SET, 255, 215, 215, 585, 385);
    menu_text("Vorbelix 3.0b", 225, 225);
    menu_text("Written by the Vorbelix developers", 225, 240);
    menu_text("Released 15 Feb 1996", 225, 255);
    menu_text("Copyright (c) 2026, MIT License", 225, 270);
    menu_text("Video card/chip:", 225, 300);
    menu_text(engine::BUF.c_str(), 353, 300);
    menu_text("Microprocessor:", 225, 315);
    char text[32];
    if (engine::CPU == 586) {
        menu_text("Pentium or 586", 345, 315);
    } else {
        // A 386 prints as "80386"; 586 has its own wording above.
        std::snprintf(text, sizeof text, "80%i", engine::CPU);
        menu_text(text, 345, 315);
    }
    menu_text("Video memory:", 225, 330);
    std::snprintf(text, sizeof text, "%i Kb", engine::MEM);
    menu_text(text, 329, 330);
    menu_text("XMS memory:", 225, 345);
    std::snprintf(text, sizeof text, "%i Kb", engine::XMSMEM);
    menu_text(text, 313, 345);
    // The screen closes in towards the box; keys pressed meanwhile are swallowed.
    for (int u = 0; u <= 212; u += 2) {
        SDELAY(1);
        DRWFILLBOX(SET, 0, 0, 0, MAXX, u);
        DRWFILLBOX(SET, 0, 0, MAXY, MAXX, MAXY - u);
        DRWFILLBOX(SET, 0, 0, 0, u, MAXY);
        DRWFILLBOX(SET, 0, MAXX, 0, MAXX - u, MAXY);
        if (kbhit() != 0) BOKSTAV = static_cast<signed char>(getch());
    }
    menu_text("Press left mousebutton.", 225, 360, 253);
    do {
        MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
    } while (MBUTS == 0);
    menu_screen_shown();  // the click that closed the box presses nothing under it
    BOKSTAV = 28;
    MOUSESHOW();
}

// `button` is a copy of PRESSED, which matters because dialog_click overwrites PRESSED while an
// action runs; the test after the redraw still sees the menu's own button.
void run_action(int button) {
    switch (button) {
        case BUTTON_START: render_pictures(); break;
        case BUTTON_RESOLUTION: RESOLUTION_CHOOSE(); break;
        case BUTTON_FRACTALTYPE: FRACTALTYPE(); break;
        case BUTTON_PRECALC: precalc(); break;
        case BUTTON_PALETTE: PALETTE_CHANGE(); break;
        case BUTTON_ANIMATION:
            if (animation_parts.menu != nullptr) animation_parts.menu();
            break;
        case BUTTON_SAVE: save_picture_sequence(); break;
        case BUTTON_CHANGE_VALUES: CHANGE_VALUES(); break;
        case BUTTON_SWITCH_SCREEN: switch_screen(); break;
        case BUTTON_CONFIGURATION: CONFIG(); break;
        case BUTTON_ABOUT: about_box(); break;
        case BUTTON_QUIT:
            // Any other answer falls through to the redraw, which restores the menu.
            if (SURE() == 1) std::exit(0);
            break;
        default: return;  // no button: no action, no redraw
    }
    RITA_MAIN_FRACTAL();
    if (button == BUTTON_SAVE || button == BUTTON_SWITCH_SCREEN) BOKSTAV = 'k';
}

}  // namespace

void menu_screen_shown() { menu_state.presses_before_menu = last_press(1).count; }

// The mouse is shut down before the mode changes and started again after it. The press count is
// taken last, so that clicks made during the display or the switch count as old.
void back_to_menu_mode() {
    MOUSEEXIT();
    RES800();
    MOUSEENTER();
    MOUSECURSORDEFAULT();
    menu_screen_shown();
}

void show_cd_state(bool toggled) {
    cd::fill_trackstring();
    if (toggled && cd::PLAYING == 1) {
        status_row_text("CD Audio is off.");
    } else {
        status_row_text("CD Audio is on. Playing track");
        menu_text(cd::TRACKSTRING, 244, MAXY - 17);
    }
}

void main_menu_round() {
    if (kbhit() != 0) {
        // The cast makes bytes above 127 negative, so they match none of the CD keys.
        BOKSTAV = static_cast<signed char>(getch());
        cd_keys();
    }
    nosound();
    MOUSESTATUS(MOUSE_X, MOUSE_Y, MBUTS);
    // This test comes before the press count: the dialog's click is meant to act even if the
    // button has been released by now, so MBUTS is set by hand. Clearing the flag makes it act
    // once.
    if (ALREADYPRESSED == 1) {
        // The click that closed a dialog acts on the main screen.
        MBUTS = 1;
        ALREADYPRESSED = 0;
    } else if (last_press(1).count == menu_state.presses_before_menu) {
        // The button is still down from the click that ended a display (or it went down
        // before the menu came back): it presses nothing.
        MBUTS &= ~1;
    }
    if ((MBUTS & 1) == 0) return;
    CHECK_BUTTONS();
    run_action(PRESSED);
    PRESSED = NO_BUTTON;
}

void MAIN_FRACTAL() {
    menu_screen_shown();  // the click that ended the title
    RITA_MAIN_FRACTAL();
    VIDEOON();
    while (true) main_menu_round();
}

}  // namespace vx::screens
